#pragma once
// One frame on the GPU: every camera's view into the scene target (at the quality
// level's resolution scale), then flares and the interface at full resolution into
// the final target, which screenshots read and the window shows.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/EffectsDrawer.h"
#include "engine/render/GpuCache.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/StatsOverlay.h"
#include "engine/render/EdgeSmoother.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/WeatherDrawer.h"

namespace engine {

class RenderSystem;

/// A framebuffer with a colour texture and a depth buffer, or with `samples` > 0 a
/// multisampled colour and depth buffer, read only by resolving it into another.
struct RenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    void resize(int w, int h, int samples = 0);
    void release();
};

class FrameDrawer {
public:
    /// `overlay` makes what is drawn over the frame (nothing when empty).
    explicit FrameDrawer(ScreenOverlayFactory overlay);
    ~FrameDrawer();
    bool init(std::string& error);
    /// Draws the frame, into the window when `toWindow`. With `keepPicture` (always when
    /// not to a window) it goes to the final target first, for readPixels().
    void draw(RenderSystem& rs, int width, int height, bool toWindow, bool keepPicture, double seconds);
    /// The last kept frame's pixels, RGBA rows from the top.
    void readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

private:
    GpuCache cache_;
    SceneDrawer scene_;
    EffectsDrawer effects_;
    WeatherDrawer weather_;
    ShadowMap shadow_;
    EdgeSmoother smoother_;
    ScreenOverlayFactory makeOverlay_;
    std::unique_ptr<ScreenOverlay> overlay_;
    std::unique_ptr<StatsOverlay> statsOverlay_;
    RenderStats previous_;  // the last finished frame's, for the overlay
    RenderTarget multisampled_;
    RenderTarget sceneTarget_, finalTarget_;
    int frames_ = 0;
    bool pictureKept_ = false;
};

}  // namespace engine
