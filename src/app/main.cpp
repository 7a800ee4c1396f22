// The game's executable: a window on a desktop, or a headless run for tests,
// benchmarks, the autopilot and screenshots.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/CommandLine.h"
#include "app/LevelRun.h"
#include "app/RunSummary.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "app/ComponentRegistry.h"
#include "shell/DesktopSettings.h"


namespace {

/// Runs frames at the pace of the display (vsync) with measured frame times.
void runWindowed(engine::Engine& engine, int64_t frames) {
    auto last = std::chrono::steady_clock::now();
    for (int64_t i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.runFrame(i == 0 ? engine.config().fixedFrameTime : seconds);
    }
}

/// A level run: --level N with its autopilot, time limit, summary and screenshot options.
int runLevelFromCommandLine(engine::Engine& engine, const app::CommandLine& cl, bool headless) {
    app::LevelRunOptions run;
    run.level = cl.level;
    run.autopilot = cl.autopilot;
    run.headless = headless;
    run.seconds = cl.seconds >= 0 ? cl.seconds : (cl.frames >= 0 ? cl.frames * engine.config().fixedFrameTime : -1);
    run.seed = cl.seed;
    run.summaryPath = cl.summary;
    run.screenshotPath = cl.screenshot;
    run.screenshotAt = cl.at;
    app::RunSummary summary;
    return app::runLevel(engine, run, summary);
}

/// Any other run: scene 0 or --scene, for --frames frames or until quit, with an optional
/// screenshot of the last frame.
int runScene(engine::Engine& engine, const app::CommandLine& cl, bool headless) {
    if (!(cl.scene.empty() ? engine.loadScene(0) : engine.loadSceneFile(cl.scene))) return 1;
    if (!cl.screenshot.empty()) {
        // The same frames headless or windowed: fixed frame times, then the picture of the last one.
        int64_t frames = cl.frames > 0 ? cl.frames : 1;
        engine.runFrames(frames - 1);
        engine::Window::requestScreenshot(cl.screenshot);
        engine.runFrame();
        std::string failure;
        if (engine::Window::screenshotResult(&failure) != engine::Window::ScreenshotResult::Written) {
            std::cerr << "highway: cannot write the screenshot " << cl.screenshot << ": "
                      << (failure.empty() ? "nothing was drawn (see the log)" : failure) << "\n";
            return 1;
        }
    } else if (headless) {
        if (cl.frames >= 0)
            engine.runFrames(cl.frames);
        else
            while (!engine.quitRequested()) engine.runFrame();
    } else {
        runWindowed(engine, cl.frames);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl;
    if (auto code = app::parseCommandLine(argc, argv, cl)) return *code;

    bool screenshot = !cl.screenshot.empty();
    bool headless = cl.headless;
    if (!headless && !engine::Window::hasDisplay()) {
        if (!screenshot) {
            std::cerr << "highway: no display found. Run with --headless to play without a window.\n";
            return 2;
        }
        // A screenshot needs no window: draw offscreen instead.
        headless = true;
    }

    // The log appears under its name once the run is over, complete; a write that fails on
    // the way (a full disk) is reported then.
    engine::OutputFile logFile;
    engine::LogSinkId fileSink = 0;
    if (!cl.logPath.empty()) {
        if (!logFile.open(cl.logPath)) {
            std::cerr << "highway: cannot write the log file " << cl.logPath << ": " << logFile.failure() << "\n";
            return 2;
        }
        fileSink = engine::addLogSink([&](std::string_view line) {
            logFile.write(line);
            logFile.write("\n");
        });
    }
    engine::LogSinkId consoleSink = engine::addLogSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });

    if (!cl.prefsPath.empty()) engine::Prefs::open(cl.prefsPath);

    app::registerGameComponents();
    app::registerSampleComponents();
    app::registerDemoComponents();
    int exitCode = 0;
    {
        engine::EngineConfig config;
        config.headless = headless;
        // A headless run is heard by nobody: keep the sources' state but mix nothing.
        config.sound = !cl.headless;
        config.seed = cl.seed;
        engine::Engine engine(config);
        if (headless && screenshot && !engine::Window::startHeadlessDrawing(cl.width, cl.height)) {
            std::cerr << "highway: cannot draw offscreen (is libgl1-mesa-dri installed?)\n";
            exitCode = 1;
        }
        if (!headless) engine::Window::setSize(cl.width, cl.height);
        // The player's stored volume and full-screen choice; --fullscreen adds to the latter.
        shell::DesktopSettings::applyStored();
        if (!headless && cl.fullscreen) engine::Window::setFullscreen(true);
        if (cl.quality >= 0) engine::Quality::setLevel(cl.quality);
        engine::Quality::setRenderScale(cl.renderScale);
        if (exitCode == 0 && cl.level >= 0 && !engine::Scenes::exists(cl.level)) {
            std::cerr << "highway: --level " << cl.level << ": this build has no such level\n";
            exitCode = 2;
        }
        // The garage's choice is saved; --car makes it as the garage would.
        if (exitCode == 0 && cl.car > 0) engine::Prefs::setInt("SelectedPlayerCarIndex", cl.car - 1);
        if (exitCode == 0) exitCode = cl.level > 0 ? runLevelFromCommandLine(engine, cl, headless) : runScene(engine, cl, headless);
        engine::logLine("Run ended after ", engine::Time::frameCount(), " frames, ", engine::Time::time(),
                        " game seconds");
    }
    engine::Prefs::close();
    engine::removeLogSink(consoleSink);
    if (fileSink) {
        engine::removeLogSink(fileSink);
        if (!logFile.commit()) {
            std::cerr << "highway: cannot write the log file " << cl.logPath << ": " << logFile.failure() << "\n";
            if (exitCode == 0) exitCode = 1;
        }
    }
    return exitCode;
}
