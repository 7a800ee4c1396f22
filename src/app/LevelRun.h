#pragma once
// A level run from the command line: headless or in a window, with or without the
// autopilot, ending after a number of game seconds or when the run ends (headless, once
// its results panel has shown; in a window, when the player quits), with an optional
// summary file and a screenshot at a chosen game second.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace app {
struct Replay;

struct LevelRunOptions {
    int level = 1;
    bool autopilot = false;
    bool headless = true;
    double seconds = -1;  // game seconds to run at most; unlimited when negative
    uint64_t seed = 1;
    std::string summaryPath;
    std::string screenshotPath;
    double screenshotAt = -1;  // game second of the screenshot; the last frame when negative
    /// Gives a headless run's summary the wall time of its frames.
    bool measureFrames = false;
    /// Keeps the run as a replay in this file.
    std::string recordPath;
    /// Plays this replay back: its level, seed, saved game, driver and input replace the
    /// options' (the engine must have been made with its seed).
    const Replay* replay = nullptr;
    /// Keeps the run as the level's last run, and as its best when it beats the best kept
    /// (RunKeeper); in the time and race levels the best kept races along as a ghost.
    bool keepRuns = false;
    /// Where the run's replay goes when the player picks "watch replay" on its results panel
    /// (which ends the run); the panel offers it only when this is set and the run records.
    std::optional<Replay>* watchAfter = nullptr;
    /// A replay watched in a window: frames to run undrawn first (to start at a chosen
    /// moment), and where the frame to go back to goes when the viewer rewinds (which ends
    /// this run: going back starts the replay again).
    int64_t skipFrames = 0;
    int64_t* rewindTo = nullptr;
    /// Races the ghost of this replay's run (of the same level).
    const Replay* ghost = nullptr;
};

struct RunSummary;

/// Loads the level's scene (which spawns the stored car choice) and runs it, filling
/// `summary` with the figures of the moment the run ended and the money saved after its
/// results panel; returns the process exit code: 0 when the run went as asked, whatever its
/// result; 1 when it could not be loaded, stopped short of its result and its time limit
/// (a headless run frozen for a minute of frames, or quit; the summary's result is then
/// "stopped", its reason says why), an output file could not be written, or the replay to
/// play back was made by another build or on other content, or the ghost is of another level.
int runLevel(engine::Engine& engine, const LevelRunOptions& options, RunSummary& summary);

}  // namespace app
