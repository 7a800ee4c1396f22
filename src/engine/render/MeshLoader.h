#pragma once
// Meshes from files (glTF 2.0 binary) and the built-in shapes.

#include <memory>
#include <string>
#include <string_view>

#include "platform/rendering.h"

namespace engine {

/// Loads (once per process) the mesh a path names; nullptr and a log line on failure.
std::shared_ptr<Mesh> loadMeshAsset(std::string_view path);
/// The same without the log line: nullptr and `error` ("<file>: <what is wrong>").
std::shared_ptr<Mesh> loadMeshAsset(std::string_view path, std::string& error);

/// Builds a mesh from glTF 2.0 binary data. World axes differ from glTF's (its +x is our
/// -x), so x is mirrored, which also turns its counter-clockwise front faces into our
/// clockwise ones. Returns nullptr and fills `error` on failure.
std::shared_ptr<Mesh> meshFromGlb(const unsigned char* data, size_t size, std::string& error);

std::shared_ptr<Mesh> makeCube();
std::shared_ptr<Mesh> makePlane();
std::shared_ptr<Mesh> makeQuad();
std::shared_ptr<Mesh> makeSphere();
std::shared_ptr<Mesh> makeCylinder();

}  // namespace engine
