#pragma once
// What the air and the sun add to a camera's view after its meshes: the soft shadows of
// the renderers that cast them, and rain or snow. Neither builds anything per drop: the
// shadows are a few quads a frame, the precipitation one instanced draw worked out on the GPU.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/Shaders.h"

namespace engine {

class RenderSystem;
class ShadowMap;

/// Rain streaks or snow flakes in a box around the camera, from the instance number alone.
struct PrecipitationProgram {
    ShaderProgram program;
    GLint viewProj = -1, box = -1, offset = -1, fall = -1, size = -1, color = -1, snow = -1, right = -1, up = -1,
          time = -1;
    bool build(std::string& error);
};

class WeatherDrawer {
public:
    WeatherDrawer() = default;
    ~WeatherDrawer();
    WeatherDrawer(const WeatherDrawer&) = delete;
    WeatherDrawer& operator=(const WeatherDrawer&) = delete;
    bool init(std::string& error);
    /// Shadows on the ground, before anything transparent is drawn over it: footprints for
    /// the casters whose shadows an active `map` does not hold.
    void drawShadows(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, UnlitProgram& unlit,
                     GpuCache& cache, const ShadowMap* map = nullptr);
    /// The pools of light that per-pixel lamps leave on the ground, at the levels that light
    /// them per vertex: where the lamp's cone meets the ground its car stands on.
    void drawLampPools(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, UnlitProgram& unlit,
                       GpuCache& cache);
    /// Rain or snow at game time `seconds`.
    void drawPrecipitation(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, double seconds);

private:
    /// Draws `quads` (camera-relative) flat on what is already drawn, with `texture`'s alpha
    /// over it: darkening (GL_ONE_MINUS_SRC_ALPHA) or adding light (GL_ONE).
    static void drawOnGround(QuadBatch& quads, const Texture& texture, GLenum destinationFactor, RenderSystem& rs,
                             const CameraView& view, UnlitProgram& unlit, GpuCache& cache);
    PrecipitationProgram program_;
    GLuint vao_ = 0;
    std::unique_ptr<QuadBatch> shadows_;
    std::shared_ptr<Texture> footprint_;
    std::unique_ptr<QuadBatch> pools_;
    std::vector<Bounds> casters_;  // kept between frames
    std::shared_ptr<Texture> pool_;
};

/// Drops of a precipitation drawn at a quality level.
int drawnDrops(const Precipitation& p, const Quality::Level& level);

/// A soft rounded rectangle: dark in the middle, fading out towards its edges (alpha only).
std::shared_ptr<Texture> footprintTexture();

/// White light in alpha, two pictures side by side: on the left a head lamp's beam on the
/// ground (the lamp at the bottom edge, a fan that widens and fades away from it), on the
/// right a lamp's round glow.
std::shared_ptr<Texture> lampPoolTexture();

/// A pool of light on flat ground: one or two quads (corners in world space, in order round
/// them, and their texture coordinates in the pool picture), and how strong it is (0 to 1).
/// A beam takes two, each as wide as its far end, so that little of what is drawn is the
/// picture's empty sides.
struct LampPool {
    struct Quad {
        std::array<Vec3, 4> corners;
        std::array<std::array<float, 2>, 4> uv;
    };
    std::array<Quad, 2> quads;
    int quadCount = 0;
    double strength = 0;
};
/// The pool `light` leaves on the ground at height `groundY` (world), if it leaves one: a
/// spot light's beam ahead of it, a point light's glow around the point below it.
bool lampPool(const Light& light, double groundY, LampPool& out);

}  // namespace engine
