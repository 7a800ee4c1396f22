#include "engine/render/RenderSystem.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/render/FrameDrawer.h"
#include "engine/render/GlContext.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/time.h"

namespace engine {

namespace {
const RenderStats kNoStats;
RenderSystem* rs() { return services().render; }
}  // namespace

RenderSystem::RenderSystem(ScreenOverlayFactory overlay) : overlay_(std::move(overlay)) {
    registerRenderComponents();
    // Room for a busy road from the start: pooled cars switch their meshes, lamps and flares
    // on and off as they come and go, and a list that grew mid-run would allocate.
    renderers.reserve(2048);
    lights.reserve(512);
    flares.reserve(512);
    projectors.reserve(64);
    cameras.reserve(16);
}

void RenderSystem::start(const EngineConfig& config) {
    if (!config.headless) {
        std::string error;
        auto ctx = GlContext::openWindow("Highway", 1280, 720, error);
        if (!ctx || !startDrawing(std::move(ctx))) {
            if (!error.empty()) logLine("Window: ", error);
            logLine("Window: cannot open a window with OpenGL ES 3.0; nothing will be drawn");
        }
    }
}

RenderSystem::~RenderSystem() {
    drawer_.reset();
    context_.reset();
}

bool RenderSystem::startDrawing(std::unique_ptr<GlContext> context) {
    context_ = std::move(context);
    auto drawer = std::make_unique<FrameDrawer>(overlay_);
    std::string error;
    if (!drawer->init(error)) {
        logLine("Renderer: ", error);
        drawer.reset();  // its GL objects go while the context still exists
        context_.reset();
        return false;
    }
    drawer_ = std::move(drawer);
    if (context_->isWindow()) refreshSize();
    return true;
}

bool RenderSystem::startHeadless(int width, int height) {
    if (drawer_) return true;
    std::string error;
    auto ctx = GlContext::openOffscreen(error);
    if (!ctx) {
        logLine("Headless drawing: ", error);
        return false;
    }
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    return startDrawing(std::move(ctx));
}

void RenderSystem::refreshSize() {
    if (!context_ || !context_->isWindow()) return;
    int w = 0, h = 0;
    context_->drawableSize(w, h);
    if (w > 0 && h > 0 && (w != width_ || h != height_)) {
        width_ = w;
        height_ = h;
        Window::resized()(w, h);
    }
}

double RenderSystem::pixelRatio() const { return context_ && context_->isWindow() ? context_->pixelRatio() : 1.0; }
bool RenderSystem::isFullscreen() const {
    return context_ && context_->isWindow() ? context_->isFullscreen() : fullscreenWithoutWindow_;
}
void RenderSystem::setFullscreen(bool on) {
    // Without a window the choice is only remembered, so the switch keys still toggle it.
    fullscreenWithoutWindow_ = on;
    if (context_) context_->setFullscreen(on);
    refreshSize();
}
void RenderSystem::setSize(int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    if (context_ && context_->isWindow()) {
        SDL_SetWindowSize(context_->window(), width, height);
        refreshSize();
    } else {
        width_ = width, height_ = height;
    }
}

void RenderSystem::setVsync(bool on) {
    if (context_ && context_->isWindow()) context_->setVsync(on);
}

void RenderSystem::windowEvent(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: refreshSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (focus_) {
                focus_ = false;
                Window::focusChanged()(false);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            if (!focus_) {
                focus_ = true;
                Window::focusChanged()(true);
            }
            break;
        default: break;
    }
}

const std::vector<Camera*>& RenderSystem::sortedCameras() {
    if (!camerasSorted_) {
        sorted_ = cameras;
        camerasSorted_ = true;
    }
    // Depth may change at any time; the list is tiny, so sorting every call is cheap.
    insertionSort(sorted_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return sorted_;
}

bool RenderSystem::requestScreenshot(std::string path) {
    screenshotResult_ = Window::ScreenshotResult::NotTaken;
    screenshotFailure_.clear();
    if (!drawer_) return false;
    screenshotPath_ = std::move(path);
    return true;
}

void RenderSystem::render() {
    if (!drawer_ || drawingSuspended) return;
    bool window = context_->isWindow();
    drawer_->draw(*this, width_, height_, window, !screenshotPath_.empty(), Time::unscaledDeltaTime());
    if (!screenshotPath_.empty()) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        drawer_->readPixels(rgba, w, h);
        // Blending leaves partial alpha where the picture is in fact opaque.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        // Level 1 encodes several times faster than the default, at a slightly larger file.
        stbi_write_png_compression_level = 1;
        OutputFile file;
        bool encoded = false;
        if (file.open(screenshotPath_)) {
            auto toFile = [](void* context, void* data, int size) {
                static_cast<OutputFile*>(context)->write({static_cast<const char*>(data), static_cast<size_t>(size)});
            };
            encoded = stbi_write_png_to_func(toFile, &file, w, h, 4, rgba.data(), w * 4) != 0;
        }
        if (encoded && file.commit()) {
            screenshotResult_ = Window::ScreenshotResult::Written;
            logLine("Screenshot written to ", screenshotPath_, " (", w, "x", h, ", frame ", Time::frameCount(), ")");
        } else {
            screenshotResult_ = Window::ScreenshotResult::Failed;
            screenshotFailure_ = file.failure().empty() ? "the picture could not be encoded" : file.failure();
            logLine("Screenshot: cannot write ", screenshotPath_, ": ", screenshotFailure_);
        }
        screenshotPath_.clear();
    }
    if (window) context_->swap();
    clock_.frameDrawn(stats);
}

// ---- Window -------------------------------------------------------------------

bool Window::hasDisplay() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !name.empty() && name != "offscreen" && name != "dummy";
}

bool Window::startHeadlessDrawing(int width, int height) {
    RenderSystem* r = rs();
    return r && r->startHeadless(width, height);
}
bool Window::isDrawing() {
    const RenderSystem* r = rs();
    return r && r->isDrawing();
}
bool Window::keepsLooks() { return isDrawing() || !Engine::exists() || Engine::get().config().undrawnLooks; }
int Window::width() {
    const RenderSystem* r = rs();
    return r ? r->width() : 1280;
}
int Window::height() {
    const RenderSystem* r = rs();
    return r ? r->height() : 720;
}
double Window::pixelRatio() {
    const RenderSystem* r = rs();
    return r ? r->pixelRatio() : 1.0;
}
bool Window::isFullscreen() {
    const RenderSystem* r = rs();
    return r && r->isFullscreen();
}
void Window::setFullscreen(bool fullscreen) {
    if (RenderSystem* r = rs()) r->setFullscreen(fullscreen);
}
void Window::setSize(int width, int height) {
    if (RenderSystem* r = rs()) r->setSize(width, height);
}
void Window::suspendDrawing(bool suspended) {
    if (RenderSystem* r = rs()) r->drawingSuspended = suspended;
}
void Window::setVsync(bool on) {
    if (RenderSystem* r = rs()) r->setVsync(on);
}
bool Window::hasFocus() {
    const RenderSystem* r = rs();
    return !r || r->hasFocus();
}
Event<bool>& Window::focusChanged() {
    static Event<bool> event;
    return event;
}
Event<bool>& Window::fullscreenSwitched() {
    static Event<bool> event;
    return event;
}
Event<int, int>& Window::resized() {
    static Event<int, int> event;
    return event;
}
bool Window::requestScreenshot(std::string path) {
    RenderSystem* r = rs();
    return r && r->requestScreenshot(std::move(path));
}
Window::ScreenshotResult Window::screenshotResult(std::string* failure) {
    const RenderSystem* r = rs();
    if (failure) *failure = r ? r->screenshotFailure() : std::string();
    return r ? r->screenshotResult() : ScreenshotResult::NotTaken;
}

// ---- Quality and statistics ---------------------------------------------------

const std::vector<Quality::Level>& Quality::levels() {
    // The two lowest light everything per vertex, lamps that ask for pixels included: on a
    // software renderer a head lamp lit per pixel costs a third of a frame across the road
    // and roadside ahead. "Medium" leaves those lamps' light on the ground as soft pools
    // instead; the lowest goes without, draws fewer pixels and a smaller share of the rain
    // and snow, to hold 60 frames a second on one core. From "High" on
    // lamps light per pixel, and each level up lights more of a draw's lamps so, and the cars
    // near the camera cast their shadows from a map of the light's view; below, and farther
    // out, they lie on footprints. Anti-aliasing comes only at the top two: on a software
    // renderer the edge filter nearly triples a frame at "High", and four samples a pixel do
    // as much.
    static const std::vector<Level> levels = {
        {"Low", 0.5, 0, false, false, false, false, false, false, 0.4, true, false, 0, false, 0},
        {"Medium", 1.0, 0, true, true, true, true, false, false, 1.0, true, false, 0, true, 0},
        {"High", 1.0, 3, true, true, true, true, true, true, 1.0, true, false, 0, false, 512},
        {"VeryHigh", 1.0, 4, true, true, true, true, true, true, 1.0, true, false, 0, false, 1024},
        {"Ultra", 1.0, 6, true, true, true, true, true, true, 1.0, true, true, 0, false, 1024},
        {"Extreme", 1.0, 8, true, true, true, true, true, true, 1.0, true, false, 4, false, 2048},
    };
    return levels;
}

int Quality::level() {
    const RenderSystem* r = rs();
    return r ? r->qualityLevel : kDefaultQualityLevel;
}
void Quality::setLevel(int level, bool /*applyExpensiveChanges*/) {
    if (RenderSystem* r = rs()) r->qualityLevel = std::clamp(level, 0, static_cast<int>(levels().size()) - 1);
}
const Quality::Level& Quality::current() { return levels()[static_cast<size_t>(level())]; }
void Quality::setRenderScale(double scale) {
    if (RenderSystem* r = rs()) r->renderScale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.25, 1.0);
}
double Quality::renderScale() {
    const RenderSystem* r = rs();
    return r ? r->renderScale : 1.0;
}

const RenderStats& RenderStats::last() {
    const RenderSystem* r = rs();
    return r ? r->stats : kNoStats;
}

void RenderStats::setOverlayShown(bool shown) {
    if (RenderSystem* r = rs()) r->statsOverlayShown = shown;
}
bool RenderStats::overlayShown() {
    const RenderSystem* r = rs();
    return r && r->statsOverlayShown;
}

void FrameTimes::restart() {
    if (RenderSystem* r = rs()) r->clock().restart();
}
FrameTimes FrameTimes::sinceRestart() {
    RenderSystem* r = rs();
    return r ? r->clock().summary() : FrameTimes{};
}

}  // namespace engine
