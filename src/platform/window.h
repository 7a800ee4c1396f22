#pragma once
// The window (or the headless drawing surface) the game is shown in.
//
// A windowed engine opens an SDL window with an OpenGL ES 3.0 context: resizable,
// high-DPI aware, vsync on. A headless engine has no window; it draws only when
// asked to (screenshots, render tests), into an offscreen context of a fixed size.
// Screen positions are in drawable pixels, origin at the bottom-left, y up.

#include <string>

#include "platform/event.h"

namespace engine {

struct Window {
    /// True when SDL finds a real display (not its offscreen or dummy fallback).
    /// Starts and stops SDL's video subsystem: call it before the Engine exists.
    static bool hasDisplay();

    /// Makes a headless engine draw every frame into an offscreen context of
    /// `width` × `height` pixels (no effect on a windowed engine). Costs a GL
    /// context (tens of milliseconds on a software renderer); false when none can be made.
    static bool startHeadlessDrawing(int width = 1280, int height = 720);
    /// True once frames are drawn: a window is open or headless drawing was started.
    static bool isDrawing();
    /// Whether what only a drawn frame shows is kept up now: while frames are drawn, and
    /// always unless the engine was made without it (EngineConfig::undrawnLooks).
    static bool keepsLooks();

    /// Size of the drawing surface in pixels (the headless size without a window).
    static int width();
    static int height();
    /// Drawable pixels per window point (2 on a typical high-DPI screen, 1 headless).
    static double pixelRatio();

    /// Resizes the window (in window points) or the headless surface (in pixels).
    static void setSize(int width, int height);
    /// Headless, the last choice made (nothing is drawn differently).
    static bool isFullscreen();
    /// Switches between a desktop-sized borderless window and the windowed size.
    static void setFullscreen(bool fullscreen);
    /// Raised with the new choice after the player switched full screen with the desktop's
    /// own keys (F11, Alt+Enter), so the game can keep the choice.
    static Event<bool>& fullscreenSwitched();
    /// Waits for the display's refresh between frames; on by default.
    static void setVsync(bool on);
    /// Runs frames without drawing them (the window keeps its last picture) until resumed:
    /// for skipping through a replay at the speed of the simulation alone.
    static void suspendDrawing(bool suspended);

    /// Whether the window has the input focus (always true headless).
    static bool hasFocus();
    /// Raised with false when the window loses the input focus (or the app goes to
    /// the background) and with true when it gets it back.
    static Event<bool>& focusChanged();
    /// Raised with the new drawable size after the window was resized.
    static Event<int, int>& resized();

    /// Writes the next drawn frame to a PNG file at the end of that frame's render, whole
    /// or not at all (see OutputFile). Fails (returns false) when nothing is drawn. The log
    /// tells when it was written, or why it was not.
    static bool requestScreenshot(std::string path);

    enum class ScreenshotResult { NotTaken, Written, Failed };
    /// What became of the last requested screenshot: NotTaken until its frame is drawn (or
    /// when none was asked for). On Failed, `failure` receives why, if given.
    static ScreenshotResult screenshotResult(std::string* failure = nullptr);
};

}  // namespace engine
