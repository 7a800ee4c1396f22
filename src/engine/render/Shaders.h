#pragma once
// The engine's three programs and their uniform locations, looked up once.

#include <string>

#include "engine/render/ShaderProgram.h"

namespace engine {

inline constexpr int kMaxLightsPerDraw = 8;

/// Lit (and unlit) meshes: one directional light, up to eight point or spot lights,
/// each per pixel or per vertex, material colour, texture and emission.
struct LitProgram {
    ShaderProgram program;
    GLint model, normalMatrix, viewProj, texST, color, emission, lit, texture;
    GLint ambient, dirDir, dirColor, lightCount, lightPos, lightDir, lightColor;
    bool build(std::string& error);
};

/// Vertex colour × texture, for everything made on the CPU (particles, trails, text,
/// flares, the interface).
struct UnlitProgram {
    ShaderProgram program;
    GLint viewProj, texture;
    bool build(std::string& error);
};

/// A projector's texture added onto the surfaces inside its frustum.
struct ProjectorProgram {
    ShaderProgram program;
    GLint model, normalMatrix, viewProj, projector, direction, color, texture;
    bool build(std::string& error);
};

}  // namespace engine
