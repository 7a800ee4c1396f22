#include "app/LevelRun.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "kit/RunState.h"
#include "app/RunSummary.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/SlideInAnimation.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace app {
namespace {

/// Real seconds a headless run goes on after its result, for the results panel to show: it
/// waits one second of real time. A run in a window goes on until the player quits.
constexpr double kResultsPanelWait = 1.5;

/// Real seconds a headless run waits at most for the results panel's rows to arrive.
constexpr double kResultsPanelLongest = 20.0;

/// A results row is still on its way in (or waiting for the row before it).
bool resultsRowsMoving() {
    std::vector<levelplay::SlideInAnimation*> rows;
    engine::findObjectsOfType(rows);
    for (const levelplay::SlideInAnimation* row : rows)
        if (row->isActiveAndEnabled() && row->actNow && !row->endedAnimation) return true;
    return false;
}

/// Frames without game time after which a headless run is given up as frozen: a minute.
constexpr int64_t kFrozenFrames = 3600;

/// Why a frozen run stood still, named after what was left open on the screen.
std::string frozenReason() {
    std::string what = "game time stood still";
    if (engine::AdNetworks::fullScreenAd() != engine::ShownAd::None)
        what = "a full-screen ad stayed open";
    else if (engine::SceneObject* panel = engine::find("RewardedVideoPanel")) {
        if (panel->childCount() > 0 && panel->child(0)->activeInHierarchy())
            what = "the revive offer stayed open";
        else if (panel->childCount() > 1 && panel->child(1)->activeInHierarchy())
            what = "the revive offer's resume prompt stayed open";
    }
    return "frozen: " + what + " for " + std::to_string(kFrozenFrames) + " frames";
}

/// Listens for the end of the run.
struct RunWatcher {
    std::string result = "running";
    std::string reason;
    engine::SubscriptionId died = 0, completed = 0;
    void attach() {
        died = levelplay::PlayerHandler::playerDied.subscribe([this](levelplay::PlayerHandler*) {
            if (result == "running") {
                result = "lost";
                reason = levelplay::PlayerHandler::reasonOfGameOver.get();
            }
        });
        completed = levelplay::PlayerHandler::missionCompleted.subscribe([this](levelplay::PlayerHandler*) {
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
        engine::Window::requestScreenshot(options.screenshotPath);
        screenshotRequested = true;
    };
    // Game time stands still while the game is frozen (a revive offer waiting for the
    // player): a headless run gives up after a minute of frames without game time.
    int64_t frozenFrames = 0;
    // Why the run ended short of its result and its time limit; empty while it did not.
    std::string stopped;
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
            // In a window the player reads the panel and picks restart, next level or the menu;
            // a headless run ends once the panel has shown and its rows have all arrived.
            const double now = engine::Time::realtimeSinceStartup();
            if (options.headless && now >= resultShownAt &&
                (!resultsRowsMoving() || now >= resultShownAt + kResultsPanelLongest))
                break;
            engine.runFrame(nextFrameTime());
            continue;
        }
        if (options.seconds >= 0 && t >= options.seconds - 1e-9) break;
        frozenFrames = engine::Time::timeScale() == 0 ? frozenFrames + 1 : 0;
        if (options.headless && frozenFrames >= kFrozenFrames) {
            engine::logLine("Level ", options.level, " run stands frozen at ", t, " game seconds; ending it");
            stopped = frozenReason();
            break;
        }
        if (!options.screenshotPath.empty() && !screenshotRequested && options.screenshotAt >= 0 &&
            t >= options.screenshotAt - 1e-9)
            requestScreenshot();
        engine.runFrame(nextFrameTime());
    }
    // A level that found its content unable to go on says why, in a window too.
    if (const std::string& fault = kit::RunState::cannotGoOn.get(); !fault.empty() && stopped.empty())
        stopped = "fault: " + fault;
    // In a window the player ends the run by quitting; nothing should quit a headless run.
    if (options.headless && engine.quitRequested() && watcher.result == "running" && stopped.empty()) {
        std::ostringstream at;
        at << engine::Time::timeSinceLevelLoad();
        stopped = "quit: the game was asked to quit at " + at.str() + " game seconds";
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
    summary.result = stopped.empty() ? watcher.result : "stopped";
    summary.reason = stopped.empty() ? watcher.reason : stopped;
    if (!options.headless) {
        const engine::FrameTimes times = engine::FrameTimes::sinceRestart();
        summary.frameTiming = RunSummary::FrameTiming{times.p50Ms, times.p95Ms, times.p99Ms, times.drawCalls,
                                                      times.triangles};
    }
    engine::logLine("Level ", options.level, " run ", summary.result, " after ", summary.gameSeconds,
                    " game seconds: score ", static_cast<int>(summary.score), ", ", summary.nearMisses, " near misses");
    int code = 0;
    if (!stopped.empty()) {
        std::cerr << "highway: the level " << options.level << " run stopped before its end (" << stopped << ")\n";
        code = 1;
    }
    if (!options.summaryPath.empty()) {
        if (std::string failure = summary.write(options.summaryPath); !failure.empty()) {
            std::cerr << "highway: cannot write the run summary " << options.summaryPath << ": " << failure << "\n";
            code = 1;
        }
    }
    if (!options.screenshotPath.empty()) {
        std::string failure;
        if (engine::Window::screenshotResult(&failure) != engine::Window::ScreenshotResult::Written) {
            std::cerr << "highway: cannot write the screenshot " << options.screenshotPath << ": "
                      << (failure.empty() ? "nothing was drawn (see the log)" : failure) << "\n";
            code = 1;
        }
    }
    return code;
}

}  // namespace app
