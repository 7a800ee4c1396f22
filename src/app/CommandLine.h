#pragma once
// The executable's options.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {
struct CommandLine {
    bool headless = false;
    int64_t frames = -1;  // run until quit when negative
    uint64_t seed = 1;
    std::string prefsPath;
    std::string logPath;
    std::string scene;  // a scene to start with instead of scene 0: a build index or a content path
    std::vector<std::string> presses;  // buttons to press in turn, by object path
    std::string screenshot;  // write the last frame to this PNG
    int width = 1280;  // pixels of the window or of headless drawing
    int height = 720;
    bool fullscreen = false;
    /// Lets the exit panel's test hook (Ctrl+Shift+F12) write test crash reports.
    bool crashTestHooks = false;
    int quality = -1;  // the engine's default when negative
    double renderScale = 1.0;  // the scene's resolution under the quality level's
    int level = -1;    // start this level directly when 1..12; 0 is the start screen
    bool autopilot = false;
    int car = 0;       // drive this garage car (1..13) instead of the one chosen; 0 keeps the choice
    double seconds = -1;  // a level run's limit in game seconds
    std::string summary;  // a level run's summary file
    double at = -1;       // game second of a level run's screenshot
    std::string record;   // keep a level run as a replay in this file
    std::string recordAudio;  // write what a headless run would have sounded like to this WAV file
    std::string replay;   // play this replay back
    std::string ghost;    // race the ghost of this replay's run
    std::string challenge;  // a challenge code: its level and seed
    bool frameTimes = false;  // a headless level run's summary gets its frames' wall times
    std::string batch;    // levels of a batch of autopilot runs ("all", "1,3", "1-4")
    int seeds = 20;
    int jobs = 0;         // runs at once; half the processor's threads when 0
    std::string out;      // the batch's folder
    std::string report;   // a batch's folder to write the report of
};

/// Parses argv; returns the exit code to stop with when parsing ends the run (help, errors).
std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace app
