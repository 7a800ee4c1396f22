/*
 * Steers the playback of a replay from the viewer's keys. beforeFrame runs ahead of each frame: it
 * answers the keys, holds the loop while paused and leaves drawing off until played_ reaches
 * drawFrom_. A jump ahead only moves drawFrom_; a jump back stores its frame through rewindTo_ and
 * sets rewinding_, which whoever runs the frames has to act on.
 */
#include "app/ReplayViewer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Replay.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/window.h"

namespace app {

ReplayViewer::ReplayViewer(const Replay& replay, double fixedFrameTime, int64_t drawFrom, int64_t* rewindTo)
    : replay_(replay), fixedFrameTime_(fixedFrameTime), drawFrom_(drawFrom), rewindTo_(rewindTo) {}

double ReplayViewer::secondsAt(int64_t frame) const {
    if (replay_.frameTimes.empty()) return static_cast<double>(frame) * fixedFrameTime_;
    double t = 0;
    for (int64_t f = 0; f < frame && f < static_cast<int64_t>(replay_.frameTimes.size()); ++f)
        t += replay_.frameTimes[static_cast<size_t>(f)];
    return t;
}

int64_t ReplayViewer::frameAt(double seconds) const {
    // The 1e-9 keeps a quotient that rounding left just under a whole number from losing a frame:
    // 2.9999999999 becomes 3, not 2.
    if (replay_.frameTimes.empty()) return static_cast<int64_t>(std::max(0.0, seconds) / fixedFrameTime_ + 1e-9);
    double t = 0;
    int64_t f = 0;
    while (f < static_cast<int64_t>(replay_.frameTimes.size()) && t + 1e-9 < seconds)
        t += replay_.frameTimes[static_cast<size_t>(f++)];
    return f;
}

void ReplayViewer::goTo(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, replay_.frames);
    engine::logLine("Replay: to ", secondsAt(frame), " s of ", secondsAt(replay_.frames), " s");
    if (frame >= played_) {
        drawFrom_ = frame;
    } else if (rewindTo_) {
        *rewindTo_ = frame;
        rewinding_ = true;
    }
}

void ReplayViewer::answer(const std::vector<engine::Key>& keys) {
    using engine::Key;
    for (Key k : keys) {
        if (k == Key::Space || k == Key::P) {
            paused_ = !paused_;
            engine::logLine("Replay: ", paused_ ? "stands still" : "goes on", " at ", secondsAt(played_), " s");
        } else if (k == Key::LeftArrow) {
            goTo(frameAt(secondsAt(played_) - 5));
        } else if (k == Key::RightArrow) {
            goTo(frameAt(secondsAt(played_) + 5));
        } else if (k == Key::R) {
            goTo(0);
        } else if (k >= Key::Alpha0 && k <= Key::Alpha9) {
            // Multiplying before dividing keeps short runs exact: key 3 in a run of 25 frames
            // gives 75 / 10 = 7. The digit keys must stay consecutive in Key.
            goTo(replay_.frames * (static_cast<int>(k) - static_cast<int>(Key::Alpha0)) / 10);
        }
    }
}

void ReplayViewer::beforeFrame(const engine::Engine& engine) {
    answer(engine::InputRecording::keysPressedWhilePlaying());
    // Standing still runs no frame: the window keeps its picture while the keys are read.
    while (paused_ && !rewinding_ && !engine.quitRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        answer(engine::InputRecording::keysPressedWhilePlaying(true));
    }
    // Compared before the count goes up: with drawFrom_ at 100, frames 0 to 99 run undrawn and
    // frame 100 is drawn.
    engine::Window::suspendDrawing(played_ < drawFrom_);
    ++played_;
}

}  // namespace app
