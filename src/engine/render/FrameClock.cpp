/*
 * Measures the time from one drawn frame to the next and keeps it twice: in a list of the whole
 * run for percentiles and averages, and in a small ring for recent figures. frameDrawn takes the
 * time and passes it to record, which feeds both; restart empties both.
 */
#include "engine/render/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
/// An hour at 60 frames a second; a longer run grows the record once in a while.
constexpr size_t kReserved = 60 * 60 * 60;

// Expects ascending order. For 10 values, p = 0.95 gives rank ceil(9.5) = 10, the largest, and p =
// 0.5 gives rank 5, at index 4.
double nearestRank(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0;
    auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
}  // namespace

FrameClock::FrameClock() { run_.reserve(kReserved); }

void FrameClock::frameDrawn(const RenderStats& stats) {
    const Clock::time_point now = Clock::now();
    // The first call after construction or restart() has no earlier frame to measure from, so it
    // only sets the start.
    if (started_) record(std::chrono::duration<double, std::milli>(now - last_).count(), stats);
    started_ = true;
    last_ = now;
}

void FrameClock::record(double ms, const RenderStats& stats) {
    run_.push_back(static_cast<float>(ms));
    drawSum_ += stats.drawCalls;
    triangleSum_ += stats.triangles;
    recent_[recentNext_] = static_cast<float>(ms);
    recentNext_ = (recentNext_ + 1) % kRecent;
    recentCount_ = std::min(recentCount_ + 1, kRecent);
}

void FrameClock::restart() {
    run_.clear();
    drawSum_ = triangleSum_ = 0;
    recentCount_ = recentNext_ = 0;
    started_ = false;
}

FrameTimes FrameClock::summary() const {
    FrameTimes t;
    t.frames = static_cast<int64_t>(run_.size());
    if (run_.empty()) return t;
    // Sorted as a copy, so the run's record keeps its order.
    std::vector<float> sorted = run_;
    std::sort(sorted.begin(), sorted.end());
    t.p50Ms = nearestRank(sorted, 0.50);
    t.p95Ms = nearestRank(sorted, 0.95);
    t.p99Ms = nearestRank(sorted, 0.99);
    t.drawCalls = drawSum_ / static_cast<double>(run_.size());
    t.triangles = triangleSum_ / static_cast<double>(run_.size());
    return t;
}

double FrameClock::recentMeanMs() const {
    if (recentCount_ == 0) return 0;
    double sum = 0;
    // The ring fills from index 0, so the first recentCount_ entries are the valid ones, before
    // and after it wraps.
    for (size_t i = 0; i < recentCount_; ++i) sum += recent_[i];
    return sum / static_cast<double>(recentCount_);
}

double FrameClock::recentWorstMs() const {
    float worst = 0;
    for (size_t i = 0; i < recentCount_; ++i) worst = std::max(worst, recent_[i]);
    return worst;
}

}  // namespace engine
