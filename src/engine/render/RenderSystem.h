#pragma once
// The renderer as an engine system: the lists of cameras, lights, renderers and
// effects (kept headless too, for look-ups and bounds), the window or offscreen
// context, and the frame's drawing after the late updates.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/LiveLists.h"
#include "engine/core/Services.h"
#include "engine/render/FrameClock.h"
#include "engine/render/ScreenOverlay.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

union SDL_Event;

namespace engine {

class GlContext;
class FrameDrawer;

/// "Medium", where a game starts.
inline constexpr int kDefaultQualityLevel = 1;

class RenderSystem : public EngineSystem {
public:
    /// `overlay` makes what is drawn over every frame once a context exists.
    explicit RenderSystem(ScreenOverlayFactory overlay);
    ~RenderSystem() override;
    /// Opens the window of a windowed run; a headless one draws only when asked to.
    void start(const EngineConfig& config);

    void render() override;

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<LensFlare*> flares;
    std::vector<Projector*> projectors;
    std::vector<Precipitation*> precipitation;
    /// Cameras sorted by depth, rebuilt on demand.
    const std::vector<Camera*>& sortedCameras();
    void camerasChanged() { camerasSorted_ = false; }

    // Window and drawing surface.
    bool startHeadless(int width, int height);
    bool isDrawing() const { return drawer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    double pixelRatio() const;
    bool isFullscreen() const;
    void setFullscreen(bool on);
    void setVsync(bool on);
    void setSize(int width, int height);
    bool hasFocus() const { return focus_; }
    void windowEvent(const SDL_Event& e) override;
    bool requestScreenshot(std::string path);
    Window::ScreenshotResult screenshotResult() const { return screenshotResult_; }
    const std::string& screenshotFailure() const { return screenshotFailure_; }

    int qualityLevel = kDefaultQualityLevel;
    /// The player's render scale, times the quality level's (0.25 to 1).
    double renderScale = 1.0;
    RenderStats stats;
    bool statsOverlayShown = false;
    /// Frames run without being drawn (a replay fast-forwarding to a moment).
    bool drawingSuspended = false;
    FrameClock& clock() { return clock_; }

private:
    bool startDrawing(std::unique_ptr<GlContext> context);
    void refreshSize();

    ScreenOverlayFactory overlay_;
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<FrameDrawer> drawer_;
    std::vector<Camera*> sorted_;
    bool camerasSorted_ = false;
    int width_ = 1280, height_ = 720;
    bool focus_ = true;
    bool fullscreenWithoutWindow_ = false;
    std::string screenshotPath_;
    Window::ScreenshotResult screenshotResult_ = Window::ScreenshotResult::NotTaken;
    std::string screenshotFailure_;
    FrameClock clock_;
};

/// Every engine-provided rendering component type, registered for data files.
void registerRenderComponents();

}  // namespace engine
