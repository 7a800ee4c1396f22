#pragma once
// What the air and the sun add to a camera's view after its meshes: the soft shadows of
// the renderers that cast them, and rain or snow. Neither builds anything per drop: the
// shadows are a few quads a frame, the precipitation one instanced draw worked out on the GPU.

#include <memory>
#include <string>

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
    /// Rain or snow at game time `seconds`.
    void drawPrecipitation(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, double seconds);

private:
    PrecipitationProgram program_;
    GLuint vao_ = 0;
    std::unique_ptr<QuadBatch> shadows_;
    std::shared_ptr<Texture> footprint_;
};

/// Drops of a precipitation drawn at a quality level.
int drawnDrops(const Precipitation& p, const Quality::Level& level);

/// A soft rounded rectangle: dark in the middle, fading out towards its edges (alpha only).
std::shared_ptr<Texture> footprintTexture();

}  // namespace engine
