// The game's executable: a window on a desktop, or a headless run for tests,
// benchmarks, the autopilot and screenshots.

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <cstdint>
#include <optional>
#include <utility>
#include <thread>
#include <vector>
#include <algorithm>
#include <string>

#include "app/CommandLine.h"
#include "app/Batch.h"
#include "shell/BuildIdentity.h"
#include "shell/ChallengeCode.h"
#include "app/LevelRun.h"
#include "app/MenuRuns.h"
#include "app/RunKeeper.h"
#include "kit/MainMenuEntry.h"
#include "app/PressScript.h"
#include "app/RunReport.h"
#include "app/Replay.h"
#include "app/RunSummary.h"
#include "platform/audio.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/prefs.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "app/ComponentRegistry.h"
#include "shell/DesktopSettings.h"
#include "shell/QualitySetting.h"
#include "shell/FirstRunDefaults.h"


namespace {

/// Runs frames at the pace of the display (vsync) with measured frame times, recording the
/// level runs started from the menu, until `frames` ran, the game quits or the player asked
/// to watch a run's replay.
void runWindowed(engine::Engine& engine, int64_t frames, app::MenuRuns& runs) {
    auto last = std::chrono::steady_clock::now();
    for (int64_t i = 0; (frames < 0 || i < frames) && !engine.quitRequested() && !runs.watchRequested(); ++i) {
        auto now = std::chrono::steady_clock::now();
        double seconds = i == 0 ? engine.config().fixedFrameTime : std::chrono::duration<double>(now - last).count();
        last = now;
        engine.runFrame(seconds);
        runs.afterFrame(seconds);
    }
}

/// A level run: --level N with its autopilot, time limit, summary and screenshot options.
int runLevelFromCommandLine(engine::Engine& engine, const app::CommandLine& cl, const app::Replay* ghost, bool headless,
                            std::optional<app::Replay>& watch) {
    app::LevelRunOptions run;
    run.level = cl.level;
    run.autopilot = cl.autopilot;
    run.headless = headless;
    run.seconds = cl.seconds >= 0 ? cl.seconds : (cl.frames >= 0 ? cl.frames * engine.config().fixedFrameTime : -1);
    run.seed = cl.seed;
    run.summaryPath = cl.summary;
    run.screenshotPath = cl.screenshot;
    run.screenshotAt = cl.at;
    run.recordPath = cl.record;
    run.measureFrames = cl.frameTimes;
    run.ghost = ghost;
    // A player's runs in a window are kept, the level's last and best.
    run.keepRuns = !headless;
    run.watchAfter = &watch;
    app::RunSummary summary;
    return app::runLevel(engine, run, summary);
}

/// --replay FILE: the recorded run again, headless or in a window.
int replayFromCommandLine(engine::Engine& engine, const app::CommandLine& cl, const app::Replay& replay,
                          const app::Replay* ghost, bool headless, int64_t& skipFrames) {
    app::LevelRunOptions run;
    run.replay = &replay;
    // Going back in a replay watched in a window starts it again from here.
    run.skipFrames = std::exchange(skipFrames, -1);
    run.rewindTo = &skipFrames;
    run.ghost = ghost;
    run.headless = headless;
    run.seconds = cl.seconds;
    run.summaryPath = cl.summary;
    run.screenshotPath = cl.screenshot;
    run.screenshotAt = cl.at;
    app::RunSummary summary;
    return app::runLevel(engine, run, summary);
}

/// --batch LEVELS (copies of this executable run the levels) and --report DIR (of a batch's
/// folder), one or both; the report is written when the batch finished.
int batchAndReport(const app::CommandLine& cl) {
    int code = 0;
    if (!cl.batch.empty()) {
        std::string error;
        std::optional<std::vector<int>> levels = app::parseBatchLevels(cl.batch, error);
        if (!levels) {
            std::cerr << "highway: " << error << "\n";
            return 2;
        }
        app::BatchOptions batch;
        batch.levels = *levels;
        batch.seeds = cl.seeds;
        batch.jobs = cl.jobs > 0 ? cl.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
        if (cl.seconds >= 0) batch.seconds = cl.seconds;
        batch.outDir = cl.out;
        batch.program = engine::executablePath();
        code = app::runBatch(batch);
        if (code == 130) return code;  // interrupted: the report can be made from what finished later
    }
    if (!cl.report.empty()) {
        const int reportCode = app::writeRunReport(cl.report);
        if (code == 0) code = reportCode;
    }
    return code;
}

/// Any other run: scene 0 or --scene, for --frames frames or until quit, with an optional
/// screenshot of the last frame. The level runs started from the menu are recorded and kept;
/// one whose replay the player asked to watch ends the run with the replay in `watch`.
int runScene(engine::Engine& engine, const app::CommandLine& cl, bool headless, std::optional<app::Replay>& watch) {
    const bool byIndex = !cl.scene.empty() && cl.scene.size() <= 4 && cl.scene.find_first_not_of("0123456789") == std::string::npos;
    if (byIndex && !engine::Scenes::exists(std::stoi(cl.scene))) {
        std::cerr << "highway: --scene " << cl.scene << ": this build has no such scene\n";
        return 2;
    }
    const bool loaded = cl.scene.empty() ? engine.loadScene(0)
                        : byIndex        ? engine.loadScene(std::stoi(cl.scene))
                                         : engine.loadSceneFile(cl.scene);
    if (!loaded) return 1;
    const app::PressScript* presses = app::startPressScript(cl.presses);
    app::MenuRuns runs(headless);
    auto step = [&] {
        engine.runFrame();
        runs.afterFrame(engine.config().fixedFrameTime);
    };
    if (!cl.screenshot.empty()) {
        // The same frames headless or windowed: fixed frame times, then the picture of the last one.
        int64_t frames = cl.frames > 0 ? cl.frames : 1;
        for (int64_t i = 0; i + 1 < frames; ++i) step();
        engine::Window::requestScreenshot(cl.screenshot);
        step();
        std::string failure;
        if (engine::Window::screenshotResult(&failure) != engine::Window::ScreenshotResult::Written) {
            std::cerr << "highway: cannot write the screenshot " << cl.screenshot << ": "
                      << (failure.empty() ? "nothing was drawn (see the log)" : failure) << "\n";
            return 1;
        }
    } else if (headless) {
        for (int64_t i = 0; (cl.frames < 0 || i < cl.frames) && !engine.quitRequested() && !runs.watchRequested(); ++i)
            step();
    } else {
        runWindowed(engine, cl.frames, runs);
    }
    if (runs.watchRequested()) watch = std::move(runs.watch());
    if (presses && !presses->failure().empty()) {
        std::cerr << "highway: " << presses->failure() << "\n";
        return 1;
    }
    if (presses && !presses->finished()) {
        std::cerr << "highway: the run ended before every --press step was done\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl;
    if (auto code = app::parseCommandLine(argc, argv, cl)) return *code;
    std::optional<app::Replay> replay;
    if (!cl.replay.empty()) {
        std::string error;
        replay = app::Replay::read(cl.replay, error);
        if (!replay) {
            std::cerr << "highway: " << error << "\n";
            return 2;
        }
        cl.level = replay->level;
        cl.seed = replay->seed;
        // Touches land where they landed: on a screen of the recorded size.
        cl.width = replay->width;
        cl.height = replay->height;
    }
    std::optional<app::Replay> ghost;
    if (!cl.ghost.empty()) {
        std::string error;
        ghost = app::Replay::read(cl.ghost, error);
        if (!ghost) {
            std::cerr << "highway: --ghost: " << error << "\n";
            return 2;
        }
    }

    bool screenshot = !cl.screenshot.empty();
    // Batches and reports draw nothing themselves.
    bool headless = cl.headless || !cl.batch.empty() || !cl.report.empty();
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
    // Crash reports go beside the saved game and name the build they came from.
    engine::CrashReporter::setContext("build", shell::buildId());
    engine::CrashReporter::install();
    engine::CrashReporter::enableTestHooks(cl.crashTestHooks);

    // A new player's saved game starts with the defaults, whichever scene the run starts in.
    shell::writeFirstRunDefaults();
    app::registerGameComponents();
    // A challenge entered in the level list races its own run's ghost when it is kept here.
    shell::Challenge::runIsKept = [](const shell::Challenge& c) { return app::keptRunOf(c.level, c.seed).has_value(); };
    app::registerSampleComponents();
    app::registerDemoComponents();
    int exitCode = 0;
    int64_t endedAtFrame = 0;
    double endedAtSeconds = 0;
    // "Watch replay" on a run's results panel ends the run; its replay then plays in a fresh engine.
    std::optional<app::Replay> watch;
    int64_t rewindTo = -1;  // a replay in a window going back starts again, undrawn up to this frame
    // A replay watched from a run the menu started goes back to the menu's level list when
    // it ends, on the player's own saved game (the replay played against a copy).
    const bool startedAtMenu = cl.level <= 0 && !replay && cl.batch.empty() && cl.report.empty();
    const std::filesystem::path savedGamePath = engine::Prefs::path();
    const uint64_t menuSeed = cl.seed;
    bool backToMenu = false;
    for (bool first = true; first || watch || rewindTo >= 0 || backToMenu; first = false) {
        const bool menuAgain = std::exchange(backToMenu, false);
        if (watch) {
            replay = std::move(watch);
            watch.reset();
            cl.seed = replay->seed;
        } else if (menuAgain) {
            replay.reset();
            cl.seed = menuSeed;
            engine::Prefs::open(savedGamePath);
        }
        engine::EngineConfig config;
        config.headless = headless;
        // A headless run is heard by nobody: keep the sources' state but mix nothing.
        config.sound = !cl.headless;
        config.recordAudio = !cl.recordAudio.empty();
        // Nor seen, unless it is drawn for a screenshot.
        config.undrawnLooks = !cl.headless;
        config.seed = cl.seed;
        engine::Engine engine(config);
        if (headless && screenshot && !engine::Window::startHeadlessDrawing(cl.width, cl.height)) {
            std::cerr << "highway: cannot draw offscreen (is libgl1-mesa-dri installed?)\n";
            exitCode = 1;
        }
        if (menuAgain) kit::MainMenuEntry::panelSelection = 1;
        if (!headless) engine::Window::setSize(cl.width, cl.height);
        // The player's stored volume and full-screen choice; --fullscreen adds to the latter.
        shell::DesktopSettings::applyStored();
        if (!headless && cl.fullscreen) engine::Window::setFullscreen(true);
        // The player's stored picture quality, unless --quality asks for another for this run.
        shell::QualitySetting::applyStored();
        if (cl.quality >= 0) engine::Quality::setLevel(cl.quality);
        engine::Quality::setRenderScale(cl.renderScale);
        if (!cl.challenge.empty()) {
            std::string error;
            const std::string why = shell::Challenge::fromCode(cl.challenge, error)->mismatch();
            if (!why.empty()) {
                std::cerr << "highway: --challenge: " << why << "\n";
                exitCode = 2;
            }
        }
        if (exitCode == 0 && cl.level >= 0 && !engine::Scenes::exists(cl.level)) {
            std::cerr << "highway: --level " << cl.level << ": this build has no such level\n";
            exitCode = 2;
        }
        // The garage's choice is saved; --car makes it as the garage would (a replay brings its own).
        if (exitCode == 0 && cl.car > 0 && !replay) engine::Prefs::setInt("SelectedPlayerCarIndex", cl.car - 1);
        if (exitCode == 0 && (!cl.batch.empty() || !cl.report.empty())) exitCode = batchAndReport(cl);
        else if (exitCode == 0 && replay) exitCode = replayFromCommandLine(engine, cl, *replay, ghost ? &*ghost : nullptr, headless, rewindTo);
        else if (exitCode == 0)
            exitCode = cl.level > 0 ? runLevelFromCommandLine(engine, cl, ghost ? &*ghost : nullptr, headless, watch)
                                    : runScene(engine, cl, headless, watch);
        endedAtFrame = engine::Time::frameCount();
        endedAtSeconds = engine::Time::time();
        if (!cl.recordAudio.empty()) {
            if (const std::string failure = engine::writeWholeFile(cl.recordAudio, engine::AudioRecording::wavBytes());
                !failure.empty()) {
                std::cerr << "highway: cannot write the sound of the run to " << cl.recordAudio << ": " << failure << "\n";
                if (exitCode == 0) exitCode = 1;
            }
        }
        if (startedAtMenu && replay && !watch && rewindTo < 0 && !engine.quitRequested() && exitCode == 0) backToMenu = true;
    }
    // After the engine has gone, so the lines its objects log as they go come before it.
    engine::logLine("Run ended after ", endedAtFrame, " frames, ", endedAtSeconds, " game seconds");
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
