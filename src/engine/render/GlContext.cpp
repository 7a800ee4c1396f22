/*
 * Creates an SDL window with an OpenGL ES 3.0 context and releases both when the object goes. The
 * factories for a visible and for a hidden window end in the same open(), which starts SDL video,
 * makes the window, then the context, and gives up with a message at the first step that fails.
 * The remaining methods act on that one window.
 */
#include "engine/render/GlContext.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<GlContext> GlContext::openWindow(const char* title, int width, int height, std::string& error) {
    return open(title, width, height, true, error);
}

std::unique_ptr<GlContext> GlContext::openOffscreen(std::string& error) {
    // Without this SDL would pick a display driver when one happens to exist; a headless
    // run must draw the same way everywhere.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return open("Highway (offscreen)", 64, 64, false, error);
}

std::unique_ptr<GlContext> GlContext::open(const char* title, int width, int height, bool visible, std::string& error) {
    // Held by the pointer from the start, so an early return runs the destructor, which undoes
    // just the steps already taken.
    std::unique_ptr<GlContext> c(new GlContext());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    c->ownsVideo_ = true;
    // SDL reads these when it creates the window and the context, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= visible ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
    c->window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!c->window_) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(c->window_, c->context_);
    c->visible_ = visible;
    if (visible) c->setVsync(true);
    return c;
}

// Undone in the reverse order of open(): the context needs its window, and the window needs SDL
// video.
GlContext::~GlContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

// Pixels per window unit: 2560 pixels across a window 1280 wide give 2.0, and a width of zero
// gives 1.0 instead of a division by zero.
double GlContext::pixelRatio() const {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    return ww > 0 ? static_cast<double>(pw) / ww : 1.0;
}

void GlContext::swap() { SDL_GL_SwapWindow(window_); }

void GlContext::setVsync(bool on) {
    // Adaptive sync first (tears rather than stalls on a late frame), plain vsync otherwise.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

// fullscreen_ changes only once SDL accepts the switch, so after a failure isFullscreen() keeps
// its old answer.
void GlContext::setFullscreen(bool on) {
    if (!visible_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

}  // namespace engine
