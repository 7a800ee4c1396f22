#pragma once
// The engine's programs and their uniform locations, looked up once.

#include <string>

#include "engine/render/ShaderProgram.h"

namespace engine {

inline constexpr int kMaxLightsPerDraw = 8;
/// Lights one added pass brings onto what is drawn.
inline constexpr int kMaxAddedLights = 2;

/// How a mesh program lights: not at all; every light per vertex; or the directional
/// light and a fixed number of point or spot lights per pixel, the rest per vertex.
/// PixelLamps lights the point or spot lights per pixel and the ambient and the directional
/// light per vertex, the same on flat faces. Added adds per-pixel lights onto what is
/// already drawn (no ambient, sun or emission).
enum class Shading { Unlit, PerVertex, PerPixel, PixelLamps, Added };

/// Meshes: one directional light, up to eight point or spot lights, material colour,
/// texture and emission. One program per shading and number of per-pixel lights.
struct LitProgram {
    ShaderProgram program;
    GLint model = -1, normalMatrix = -1, viewProj = -1, texST = -1, color = -1, emission = -1, texture = -1;
    GLint ambient = -1, dirDir = -1, dirColor = -1, lightCount = -1, lightPos = -1, lightDir = -1, lightColor = -1;
    GLint fog = -1, fogColor = -1, ground = -1, cover = -1, wetness = -1, horizon = -1;
    GLint shadowMatrix = -1, shadowMap = -1;  // the shadowed variants' only
    /// `pixelLights` (0-8 per pixel, 1-8 with the sun per vertex, 1-2 added) are the first of the draw's lights;
    /// without `textured` the material has no texture to sample (sampling is dear on llvmpipe).
    /// `shadowed` (per-pixel shading only) takes the sun's shadow from the shadow map.
    bool build(Shading shading, int pixelLights, bool textured, bool shadowed, std::string& error);
};

/// The sky's gradient behind everything, with the fog's haze at the horizon.
struct SkyProgram {
    ShaderProgram program;
    GLint forward = -1, right = -1, up = -1, sky = -1, horizon = -1, fogColor = -1;
    bool build(std::string& error);
};

/// Vertex colour × texture, for everything made on the CPU (particles, trails, text,
/// flares, the interface).
struct UnlitProgram {
    ShaderProgram program;
    GLint viewProj, texture;
    bool build(std::string& error);
    /// Sets the program up for flat quads in pixels over a `width` x `height` screen: pixel
    /// projection, texture unit 0, no depth test or culling, blending on (the caller picks
    /// the blend function).
    void useForScreen(int width, int height);
};

/// A projector's texture added onto the surfaces inside its frustum.
struct ProjectorProgram {
    ShaderProgram program;
    GLint model, normalMatrix, viewProj, projector, direction, color, texture;
    bool build(std::string& error);
};

}  // namespace engine
