#pragma once
// Keeps a level run as a replay while it runs: its seed, build and content, the saved game
// it began with, the frame times it was handed, its input and the player car's poses.
// Beside it the ghost of a kept run, drawn from that run's poses.

#include <string>

#include "app/Replay.h"

namespace app {
struct RunSummary;

struct RunRecorder {
    Replay replay;
    bool frameTimesKept = false;  // a window's frames; headless ones all take the fixed time

    /// Starts keeping the input from the next frame on; `savedGame` is taken from the
    /// saved game as it is now, so call it before the level's objects change it.
    void start(int level, uint64_t seed, bool autopilot, bool keepFrameTimes);
    /// After each frame it ran for `realSeconds`.
    void frame(double realSeconds);
    /// After each frame: a pose whenever the level's clock passed the next pose's time.
    void pose();
    /// The replay of the run so far, figures of `summary` and the input kept until now,
    /// with recording left going.
    Replay snapshot(const RunSummary& summary) const;
    /// The replay of the run that ended with `summary`; recording stops.
    const Replay& finish(const RunSummary& summary);
};

/// Races the ghost of `run` in the running level: a see-through copy of the player car
/// that follows the run's poses.
void addGhost(const Replay& run);

}  // namespace app
