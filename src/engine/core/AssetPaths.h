#pragma once
// Where asset paths point: the content folder first, then the build's generated folder
// (models and sounds made by tools/ at build time), or an absolute file.

#include <string>
#include <string_view>

namespace engine {

/// The file a content path names, or "" when neither folder has it.
std::string resolveAssetPath(std::string_view path);

}  // namespace engine
