// The game's executable: a window on a desktop, or a headless run for tests,
// benchmarks and the autopilot.

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/CommandLine.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/engine.h"

void registerSampleComponents();

namespace {

/// True when SDL finds a real display; SDL quietly falls back to an offscreen
/// driver without one, which a windowed run must not accept.
bool haveDisplay() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool real = driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    SDL_Quit();
    return real;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    if (auto code = parseCommandLine(argc, argv, cl)) return *code;

    if (!cl.headless && !haveDisplay()) {
        std::cerr << "highway: no display found. Run with --headless to play without a window.\n";
        return 2;
    }

    std::ofstream logFile;
    engine::LogSinkId fileSink = 0;
    if (!cl.logPath.empty()) {
        logFile.open(cl.logPath, std::ios::trunc);
        if (!logFile) {
            std::cerr << "highway: cannot write the log file " << cl.logPath << "\n";
            return 2;
        }
        fileSink = engine::addLogSink([&](std::string_view line) { logFile << line << '\n'; });
    }
    engine::LogSinkId consoleSink = engine::addLogSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });

    if (!cl.prefsPath.empty()) engine::prefs::open(cl.prefsPath);

    registerSampleComponents();
    int exitCode = 0;
    {
        engine::EngineConfig config;
        config.headless = cl.headless;
        config.seed = cl.seed;
        engine::Engine engine(config);
        bool loaded = cl.scene.empty() ? engine.loadScene(0) : engine.loadSceneFile(cl.scene);
        if (!loaded) {
            exitCode = 1;
        } else if (cl.frames >= 0) {
            engine.runFrames(cl.frames);
        } else {
            while (!engine.quitRequested()) engine.runFrame();
        }
        engine::logLine("Run ended after ", engine::Time::frameCount(), " frames, ", engine::Time::time(),
                        " game seconds");
    }
    engine::prefs::close();
    engine::removeLogSink(consoleSink);
    if (fileSink) engine::removeLogSink(fileSink);
    return exitCode;
}
