#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace app {
std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& out) {
    CLI::App app{"Highway: an endless highway driving game"};
    app.add_flag("--headless", out.headless, "Run without a window or audio device, as fast as the CPU allows");
    app.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", out.seed, "Seed of the random source (same seed, same run)");
    app.add_option("--prefs", out.prefsPath, "Saved-game database to use instead of the user's");
    app.add_option("--log", out.logPath, "Write every log line of the run to this file");
    app.add_option("--scene", out.scene, "Start with this scene file (content path) instead of scene 0");
    app.add_option("--screenshot", out.screenshot,
                   "Write the last frame (see --frames, default 1) to this PNG file; draws offscreen without a display");
    app.add_option("--width", out.width, "Width of the window or of offscreen drawing, pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", out.height, "Height of the window or of offscreen drawing, pixels")->check(CLI::Range(16, 8192));
    app.add_flag("--fullscreen", out.fullscreen, "Start in full screen (F11 or Alt+Enter switches)");
    app.add_option("--quality", out.quality, "Picture quality level, 0 (fastest) to 5 (best)")->check(CLI::Range(0, 5));
    app.add_option("--level", out.level, "Start this level directly, with the car chosen in the garage")
        ->check(CLI::Range(1, 12));
    app.add_flag("--autopilot", out.autopilot, "Let the autopilot drive the player car");
    app.add_option("--seconds", out.seconds, "End a level run after this many game seconds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--summary", out.summary, "Write a level run's figures to this JSON file");
    app.add_option("--at", out.at, "Take a level run's --screenshot at this game second")
        ->check(CLI::NonNegativeNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (app.count("--prefs") > 0 && out.prefsPath.empty()) {
        // An empty path would quietly fall back to the player's own saved game.
        std::cerr << "highway: --prefs needs the path of a saved-game file; leave the option out to use the player's own\n";
        return 2;
    }
    if (out.level < 0 && (out.autopilot || out.seconds >= 0 || !out.summary.empty() || out.at >= 0)) {
        std::cerr << "highway: --autopilot, --seconds, --summary and --at belong to a level run: add --level N\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
