#pragma once
// Watching a replay in a window, with keys of its own (the replay's frames hide the
// keyboard from the game): Space or P stands still, the arrows go 5 s back or ahead, R and
// the digits go to the start or a tenth of the run. Ahead is run undrawn up to the moment;
// back cannot undo a simulation, so it ends this playback with the frame to go back to,
// and the replay starts again in a fresh engine, undrawn up to it.

#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace engine {
class Engine;
}

namespace app {
struct Replay;

class ReplayViewer {
public:
    /// `drawFrom`: frames to run undrawn first; `rewindTo` receives the frame to go back to.
    ReplayViewer(const Replay& replay, double fixedFrameTime, int64_t drawFrom, int64_t* rewindTo);

    /// Before each frame: answers the viewer's keys, stands still while asked to, and
    /// draws the frame or not.
    void beforeFrame(const engine::Engine& engine);
    /// Going back was asked for: this playback ends.
    bool rewinding() const { return rewinding_; }
    /// Game seconds of the replay after `frame` frames.
    double secondsAt(int64_t frame) const;
    /// The first frame at or after `seconds` into the replay.
    int64_t frameAt(double seconds) const;

private:
    void answer(const std::vector<engine::Key>& keys);
    void goTo(int64_t frame);

    const Replay& replay_;
    double fixedFrameTime_;
    int64_t played_ = 0;
    int64_t drawFrom_;
    int64_t* rewindTo_;
    bool paused_ = false;
    bool rewinding_ = false;
};

}  // namespace app
