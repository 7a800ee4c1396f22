#pragma once
// The renderer as an engine system: the lists of cameras, lights, renderers and
// effects (kept headless too, for look-ups and bounds), the window or offscreen
// context, and the frame's drawing after the late updates.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

union SDL_Event;

namespace engine {

class GlContext;
class FrameDrawer;

/// Adds to or removes from a list of live components (no duplicates, order kept).
template <class T>
void listAdd(std::vector<T*>& list, T* item) {
    for (T* e : list)
        if (e == item) return;
    list.push_back(item);
}
template <class T>
void listRemove(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}
/// Stable in-place sort for the few cameras and lights of a frame: unlike
/// std::stable_sort it never allocates.
template <class T, class Less>
void insertionSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(const EngineConfig& config);
    ~RenderSystem() override;

    /// The system of the running engine, or nullptr between engines.
    static RenderSystem* current();

    void render() override;

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<LensFlare*> flares;
    std::vector<Projector*> projectors;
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
    void handleWindowEvent(const SDL_Event& e);
    bool requestScreenshot(std::string path);

    int qualityLevel = 3;
    RenderStats stats;

private:
    bool startDrawing(std::unique_ptr<GlContext> context);
    void refreshSize();

    std::unique_ptr<GlContext> context_;
    std::unique_ptr<FrameDrawer> drawer_;
    std::vector<Camera*> sorted_;
    bool camerasSorted_ = false;
    int width_ = 1280, height_ = 720;
    bool focus_ = true;
    std::string screenshotPath_;
};

/// Every engine-provided rendering component type, registered for data files.
void registerRenderComponents();

}  // namespace engine
