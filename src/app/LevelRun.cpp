#include "app/LevelRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "autopilot/Autopilot.h"
#include "app/RunSummary.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace app {
namespace {

/// Real seconds a headless run goes on after its result, for the results panel to show: it
/// waits one second of real time. A run in a window goes on until the player quits.
constexpr double kResultsPanelWait = 1.5;

/// Listens for the end of the run.
struct RunWatcher {
    std::string result = "running";
    std::string reason;
    engine::SubscriptionId died = 0, completed = 0;
    void attach() {
        died = levelplay::PlayerHandler::OnPlayerDied.subscribe([this](levelplay::PlayerHandler*) {
            if (result == "running") {
                result = "lost";
                reason = levelplay::PlayerHandler::ReasonOfGameOver.get();
            }
        });
        completed = levelplay::PlayerHandler::OnPlayerMissionCompleted.subscribe([this](levelplay::PlayerHandler*) {
            if (result == "running") result = "won";
        });
    }
    // Subscriptions are dropped with the engine's class-wide state; nothing to undo here.
};

}  // namespace

int runLevel(engine::Engine& engine, const LevelRunOptions& options, RunSummary& summary) {
    if (!engine.loadScene(options.level)) {
        std::cerr << "highway: level " << options.level << " could not be loaded (see the log)\n";
        return 1;
    }
    RunWatcher watcher;
    watcher.attach();
    if (options.autopilot) engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
    // Frame times count from here, so the level's loading is not one of them.
    engine::FrameTimes::restart();

    auto last = std::chrono::steady_clock::now();
    auto nextFrameTime = [&] {
        // Headless runs use the engine's fixed frame time; a window runs at the display's pace.
        if (options.headless) return -1.0;
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        return std::min(seconds, 0.1);
    };
    bool screenshotRequested = false;
    auto requestScreenshot = [&] {
        std::error_code ec;
        std::filesystem::remove(options.screenshotPath, ec);
        engine::Window::requestScreenshot(options.screenshotPath);
        screenshotRequested = true;
    };
    // Game time stands still while the game is frozen (a revive offer waiting for the
    // player): a headless run gives up after a minute of frames without game time.
    int64_t frozenFrames = 0;
    // The run's figures are those of the moment the result comes; the results panel shows
    // (and the mission-complete panel pays the level's reward) a second of real time later.
    RunSummary atResult;
    double resultShownAt = -1;
    while (!engine.quitRequested()) {
        double t = engine::Time::timeSinceLevelLoad();
        if (watcher.result != "running") {
            if (resultShownAt < 0) {
                atResult.collect();
                resultShownAt = engine::Time::realtimeSinceStartup() + kResultsPanelWait;
            }
            // In a window the player reads the panel and picks restart, next level or the menu.
            if (options.headless && engine::Time::realtimeSinceStartup() >= resultShownAt) break;
            engine.runFrame(nextFrameTime());
            continue;
        }
        if (options.seconds >= 0 && t >= options.seconds - 1e-9) break;
        frozenFrames = engine::Time::timeScale() == 0 ? frozenFrames + 1 : 0;
        if (options.headless && frozenFrames > 3600) {
            engine::logLine("Level ", options.level, " run stands frozen at ", t, " game seconds; ending it");
            break;
        }
        if (!options.screenshotPath.empty() && !screenshotRequested && options.screenshotAt >= 0 &&
            t >= options.screenshotAt - 1e-9)
            requestScreenshot();
        engine.runFrame(nextFrameTime());
    }
    if (!options.screenshotPath.empty() && !screenshotRequested) requestScreenshot();
    if (screenshotRequested) engine.runFrame();  // draws the requested picture

    summary = RunSummary{};
    summary.collect();
    if (resultShownAt >= 0) {
        const int currency = summary.currency;
        summary = atResult;
        summary.currency = currency;
    }
    summary.level = options.level;
    summary.seed = options.seed;
    summary.result = watcher.result;
    summary.reason = watcher.reason;
    if (!options.headless) {
        const engine::FrameTimes times = engine::FrameTimes::sinceRestart();
        summary.frameTiming = RunSummary::FrameTiming{times.p50Ms, times.p95Ms, times.p99Ms, times.drawCalls,
                                                      times.triangles};
    }
    engine::logLine("Level ", options.level, " run ", summary.result, " after ", summary.gameSeconds,
                    " game seconds: score ", static_cast<int>(summary.score), ", ", summary.nearMisses, " near misses");
    int code = 0;
    if (!options.summaryPath.empty() && !summary.write(options.summaryPath)) code = 1;
    if (!options.screenshotPath.empty() && !std::filesystem::exists(options.screenshotPath)) {
        std::cerr << "highway: the screenshot " << options.screenshotPath << " was not written (see the log)\n";
        code = 1;
    }
    return code;
}

}  // namespace app
