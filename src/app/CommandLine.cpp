#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& out) {
    CLI::App app{"Highway: an endless highway driving game"};
    app.add_flag("--headless", out.headless, "Run without a window or audio device, as fast as the CPU allows");
    app.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", out.seed, "Seed of the random source (same seed, same run)");
    app.add_option("--prefs", out.prefsPath, "Saved-game database to use instead of the user's");
    app.add_option("--log", out.logPath, "Write every log line of the run to this file");
    app.add_option("--scene", out.scene, "Start with this scene file (content path) instead of scene 0");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return std::nullopt;
}
