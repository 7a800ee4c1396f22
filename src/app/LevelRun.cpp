#include "app/LevelRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/ChallengeCode.h"
#include "app/Replay.h"
#include "app/ReplayViewer.h"
#include "app/RunRecorder.h"
#include "app/RunKeeper.h"
#include "kit/LevelRules.h"
#include "autopilot/Autopilot.h"
#include "kit/RunState.h"
#include "app/RunSummary.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/SlideInAnimation.h"
#include "levelplay/ReplayActions.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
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

int runLevel(engine::Engine& engine, const LevelRunOptions& given, RunSummary& summary) {
    LevelRunOptions options = given;
    const Replay* replay = given.replay;
    if (replay) {
        if (std::string why = replay->mismatch(); !why.empty()) {
            std::cerr << "highway: the replay " << why << "\n";
            return 1;
        }
        options.level = replay->level;
        options.seed = replay->seed;
        options.autopilot = replay->autopilot;
        // The run finds the car and money it found when it was recorded, in a copy that goes
        // with the process: watching a run never pays its reward into the player's saved game.
        engine::logLine("Playing back a level ", replay->level, " run against a copy of the saved game it began with");
        engine::Prefs::open("");
        for (const engine::Prefs::Entry& e : replay->savedGame) {
            if (e.isText) engine::Prefs::setString(e.key, e.text);
            else engine::Prefs::setInt(e.key, e.number);
        }
    }
    if (options.ghost && options.ghost->level != options.level) {
        std::cerr << "highway: the ghost is a run of level " << options.ghost->level << ", not of level " << options.level << "\n";
        return 1;
    }
    RunRecorder recorder;
    const bool recording = !options.recordPath.empty() || options.keepRuns;
    // The saved game as the run finds it, before the level's objects are made.
    std::vector<engine::Prefs::Entry> savedGame;
    if (recording) savedGame = engine::Prefs::entries();
    if (!engine.loadScene(options.level)) {
        std::cerr << "highway: level " << options.level << " could not be loaded (see the log)\n";
        return 1;
    }
    RunWatcher watcher;
    watcher.attach();
    levelplay::ReplayActions::challengeCode = shell::Challenge{options.level, options.seed, shell::Challenge::buildTag()}.code();
    if (options.autopilot) engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
    // In the time and race levels the player races the best run kept of the level.
    std::optional<Replay> best;
    if (!options.ghost && options.keepRuns && !replay &&
        (kit::activeLevelRules().timeLimit > 0 || engine::findWithTag("RaceCar")))
        best = bestRun(options.level);
    if (const Replay* ghost = options.ghost ? options.ghost : best ? &*best : nullptr) addGhost(*ghost);
    if (replay) {
        if (std::string fault = engine::InputRecording::play(replay->input); !fault.empty()) {
            std::cerr << "highway: the replay is corrupt: " << fault << "\n";
            return 1;
        }
    }
    if (recording) {
        recorder.start(options.level, options.seed, options.autopilot, !options.headless);
        recorder.replay.savedGame = std::move(savedGame);
    }
    // The results panel's "save replay" and "watch replay", while the run records.
    bool watchRequested = false;
    engine::SubscriptionId saveSubscription = 0, watchSubscription = 0;
    if (recording) {
        saveSubscription = levelplay::ReplayActions::saveRequested.subscribe([&] {
            RunSummary now;
            now.collect();
            now.result = watcher.result;
            if (std::string failure = saveReplay(recorder.snapshot(now)); !failure.empty()) {
                engine::logLine("Replays: the replay could not be saved: ", failure);
                return;
            }
            std::vector<levelplay::ReplayActions*> panels;
            engine::findObjectsOfType(panels);
            for (levelplay::ReplayActions* p : panels) p->saved();
        });
        if (options.watchAfter)
            watchSubscription = levelplay::ReplayActions::watchRequested.subscribe([&] { watchRequested = true; });
    }
    // Frame times count from here, so the level's loading is not one of them.
    engine::FrameTimes::restart();

    auto last = std::chrono::steady_clock::now();
    size_t replayFrame = 0;
    auto frameTime = [&] {
        // A replay's frames take the times they took; headless runs use the engine's fixed
        // frame time; a window runs at the display's pace.
        if (replay) return replayFrame < replay->frameTimes.size() ? replay->frameTimes[replayFrame++] : -1.0;
        if (options.headless) return -1.0;
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        return std::min(seconds, 0.1);
    };
    // A replay watched in a window answers keys of its own.
    std::optional<ReplayViewer> viewer;
    if (replay && !options.headless) viewer.emplace(*replay, engine.config().fixedFrameTime, options.skipFrames, options.rewindTo);
    auto rewinding = [&] { return viewer && viewer->rewinding(); };
    int64_t framesRun = 0;
    // Wall milliseconds of each frame of a headless run that measures them.
    std::vector<double> frameMs;
    auto runFrame = [&] {
        if (viewer) viewer->beforeFrame(engine);
        const double seconds = frameTime();
        const auto before = std::chrono::steady_clock::now();
        engine.runFrame(seconds);
        ++framesRun;
        if (options.measureFrames && options.headless)
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        if (recording) {
            recorder.frame(seconds < 0 ? engine.config().fixedFrameTime : seconds);
            recorder.pose();
        }
    };
    // A replay keeps the rules of the run it recorded: a headless one's (frames at the fixed
    // time) or a window's.
    const bool headlessRules = replay ? replay->frameTimes.empty() : options.headless;
    // A replay ends with its frames, as its run ended when the player quit (or its scene gave
    // way: the frame of that press is in the input, past the frames counted).
    auto replayOver = [&] {
        return replay && (!engine::InputRecording::playing() || (replay->frames > 0 && framesRun >= replay->frames));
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
    while (!engine.quitRequested() && !watchRequested && !rewinding()) {
        double t = engine::Time::timeSinceLevelLoad();
        if (watcher.result != "running") {
            if (resultShownAt < 0) {
                atResult.collect();
                resultShownAt = engine::Time::realtimeSinceStartup() + kResultsPanelWait;
            }
            // In a window the player reads the panel and picks restart, next level or the menu;
            // a headless run ends once the panel has shown and its rows have all arrived.
            const double now = engine::Time::realtimeSinceStartup();
            if (headlessRules && now >= resultShownAt &&
                (!resultsRowsMoving() || now >= resultShownAt + kResultsPanelLongest))
                break;
            if (replayOver()) break;
            runFrame();
            continue;
        }
        if (options.seconds >= 0 && t >= options.seconds - 1e-9) break;
        frozenFrames = engine::Time::timeScale() == 0 ? frozenFrames + 1 : 0;
        if (headlessRules && frozenFrames >= kFrozenFrames) {
            engine::logLine("Level ", options.level, " run stands frozen at ", t, " game seconds; ending it");
            stopped = frozenReason();
            break;
        }
        if (!options.screenshotPath.empty() && !screenshotRequested && options.screenshotAt >= 0 &&
            t >= options.screenshotAt - 1e-9)
            requestScreenshot();
        if (replayOver()) break;
        runFrame();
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
    if (screenshotRequested) runFrame();  // draws the requested picture
    // The frames a recorded run ran after its end (its screenshot's), so the figures match.
    while (replay && !rewinding() && !replayOver()) runFrame();
    if (replay) engine::InputRecording::stopPlaying();
    if (viewer) engine::Window::suspendDrawing(false);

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
    if (options.headless && !frameMs.empty()) {
        std::sort(frameMs.begin(), frameMs.end());
        auto rank = [&](double p) {  // nearest rank, as the renderer's own figures
            const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(frameMs.size())));
            return frameMs[std::clamp<size_t>(at, 1, frameMs.size()) - 1];
        };
        summary.frameTiming = RunSummary::FrameTiming{rank(0.50), rank(0.95), rank(0.99), 0, 0};
    }
    if (!options.headless) {
        const engine::FrameTimes times = engine::FrameTimes::sinceRestart();
        summary.frameTiming = RunSummary::FrameTiming{times.p50Ms, times.p95Ms, times.p99Ms, times.drawCalls,
                                                      times.triangles};
    }
    engine::logLine("Level ", options.level, " run ", summary.result, " after ", summary.gameSeconds,
                    " game seconds: score ", static_cast<int>(summary.score), ", ", summary.nearMisses, " near misses");
    engine::logLine("Challenge code of this run: ", shell::Challenge{options.level, options.seed, shell::Challenge::buildTag()}.code());
    int code = 0;
    if (recording) {
        const Replay& kept = recorder.finish(summary);
        if (!options.recordPath.empty())
            if (std::string failure = kept.write(options.recordPath); !failure.empty()) {
                std::cerr << "highway: cannot write the replay " << options.recordPath << ": " << failure << "\n";
                code = 1;
            }
        if (options.keepRuns) keepRun(kept);
        if (watchRequested) *options.watchAfter = kept;
    }
    if (saveSubscription) levelplay::ReplayActions::saveRequested.unsubscribe(saveSubscription);
    if (watchSubscription) levelplay::ReplayActions::watchRequested.unsubscribe(watchSubscription);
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
