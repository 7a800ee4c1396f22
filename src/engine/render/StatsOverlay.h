#pragma once
// The frame-time overlay: frames a second, the mean and worst frame time of the last
// couple of seconds, and the last frame's draws and triangles, in the top-left corner.

#include <memory>

#include "engine/render/GpuCache.h"
#include "engine/render/Shaders.h"

namespace engine {

class FrameClock;
class Font;

class StatsOverlay {
public:
    StatsOverlay(GpuCache& cache, UnlitProgram& program);
    ~StatsOverlay();
    /// Draws into the bound target of `width` × `height` pixels; returns the draws made.
    int draw(const FrameClock& clock, const RenderStats& last, int width, int height);

private:
    GpuCache& cache_;
    UnlitProgram& program_;
    std::unique_ptr<QuadBatch> batch_;
    Font* font_ = nullptr;  // fonts live for the process: found once, not every frame
};

}  // namespace engine
