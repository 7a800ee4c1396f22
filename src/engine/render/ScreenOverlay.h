#pragma once
// What the frame drawer puts over the finished frame at full resolution: the interface.
// The renderer knows it only through this, so it never depends on who draws there.

#include <functional>
#include <memory>

namespace engine {

class GpuCache;
struct UnlitProgram;

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    /// Draws into the bound full-resolution target of `width` x `height` pixels; returns
    /// the draw calls made.
    virtual int draw(int width, int height) = 0;
};

/// The render-side tools an overlay draws with; they live as long as the frame drawer.
struct OverlayTools {
    GpuCache& cache;
    UnlitProgram& unlit;
};

/// Makes the overlay once a drawing context exists (and again for a new context).
using ScreenOverlayFactory = std::function<std::unique_ptr<ScreenOverlay>(const OverlayTools&)>;

}  // namespace engine
