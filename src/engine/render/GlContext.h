#pragma once
// The SDL window (or the hidden offscreen one of a headless run) with its OpenGL ES
// 3.0 context. GL entry points come through libepoxy.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class GlContext {
public:
    /// A visible, resizable, high-DPI window; nullptr and `error` when none can be made.
    static std::unique_ptr<GlContext> openWindow(const char* title, int width, int height, std::string& error);
    /// A context on SDL's offscreen video driver (EGL, no display needed).
    static std::unique_ptr<GlContext> openOffscreen(std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool isWindow() const { return visible_; }
    SDL_Window* window() const { return window_; }
    /// Drawable size in pixels.
    void drawableSize(int& width, int& height) const;
    double pixelRatio() const;
    void swap();
    void setVsync(bool on);
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }

private:
    GlContext() = default;
    static std::unique_ptr<GlContext> open(const char* title, int width, int height, bool visible, std::string& error);
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool visible_ = false;
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
};

}  // namespace engine
