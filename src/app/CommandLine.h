#pragma once
// The executable's options.

#include <cstdint>
#include <optional>
#include <string>

namespace app {
struct CommandLine {
    bool headless = false;
    int64_t frames = -1;  // run until quit when negative
    uint64_t seed = 1;
    std::string prefsPath;
    std::string logPath;
    std::string scene;  // a scene file to start with instead of scene 0
    std::string screenshot;  // write the last frame to this PNG
    int width = 1280;  // pixels of the window or of headless drawing
    int height = 720;
    bool fullscreen = false;
    int quality = -1;  // the engine's default when negative
    double renderScale = 1.0;  // the scene's resolution under the quality level's
    int level = -1;    // start this level directly when 1..12; 0 is the start screen
    bool autopilot = false;
    int car = 0;       // drive this garage car (1..13) instead of the one chosen; 0 keeps the choice
    double seconds = -1;  // a level run's limit in game seconds
    std::string summary;  // a level run's summary file
    double at = -1;       // game second of a level run's screenshot
};

/// Parses argv; returns the exit code to stop with when parsing ends the run (help, errors).
std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace app
