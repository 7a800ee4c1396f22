#pragma once
// Wall time between drawn frames: the whole run's record for its percentiles, and the
// last couple of seconds for the frame-time overlay.

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/rendering.h"

namespace engine {

class FrameClock {
public:
    FrameClock();
    /// Called once a frame is drawn (and shown): the time since the previous one counts
    /// as that frame's time, with its draws and triangles.
    void frameDrawn(const RenderStats& stats);
    /// Counts one frame of `ms` milliseconds with its draws and triangles.
    void record(double ms, const RenderStats& stats);
    void restart();
    FrameTimes summary() const;

    /// Mean and worst frame time of the recent frames, ms (0 before any).
    double recentMeanMs() const;
    double recentWorstMs() const;

private:
    static constexpr size_t kRecent = 120;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{};
    bool started_ = false;
    std::vector<float> run_;
    double drawSum_ = 0, triangleSum_ = 0;
    std::array<float, kRecent> recent_{};
    size_t recentCount_ = 0, recentNext_ = 0;
};

}  // namespace engine
