#include "app/MenuRuns.h"

#include <utility>

#include "app/RunKeeper.h"
#include "kit/LevelRules.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/ReplayActions.h"
#include "platform/log.h"
#include "shell/ChallengeCode.h"

namespace app {
using engine::Scenes;

MenuRuns::MenuRuns(bool headless) : headless_(headless) {
    switching_ = Scenes::switching().subscribe([this](int index) { onSwitching(index); });
    loaded_ = Scenes::loaded().subscribe([this](int index) { onLoaded(index); });
    spawned_ = levelplay::PlayerHandler::playerSpawned.subscribe([this](levelplay::PlayerHandler* p) {
        if (p && p->object().compareTag("Player")) player_ = engine::Ref<levelplay::PlayerHandler>(p);
    });
    // The first result counts: an opponent's handler may report the loss of the run.
    died_ = levelplay::PlayerHandler::playerDied.subscribe([this](levelplay::PlayerHandler*) {
        if (recording_ && !resultCame_) result_ = "lost", resultCame_ = true;
    });
    completed_ = levelplay::PlayerHandler::missionCompleted.subscribe([this](levelplay::PlayerHandler*) {
        if (recording_ && !resultCame_) result_ = "won", resultCame_ = true;
    });
}

MenuRuns::~MenuRuns() {
    endRun();
    Scenes::switching().unsubscribe(switching_);
    Scenes::loaded().unsubscribe(loaded_);
    levelplay::PlayerHandler::playerSpawned.unsubscribe(spawned_);
    levelplay::PlayerHandler::playerDied.unsubscribe(died_);
    levelplay::PlayerHandler::missionCompleted.unsubscribe(completed_);
}

void MenuRuns::onSwitching(int buildIndex) {
    endRun();
    // A level with a seed of its own is a run to keep; one that went on with the random
    // source as the scene before left it could not be played back.
    const std::optional<uint64_t> seed = Scenes::startSeed();
    if (seed && kit::levelRules(buildIndex).isLevel && !watch_) startRun(buildIndex, *seed);
}

void MenuRuns::onLoaded(int buildIndex) {
    if (!recording_ || recorder_.replay.level != buildIndex) return;
    // A challenge races its own run when this machine keeps it; any other run, in the time
    // and race levels, the level's best.
    std::optional<Replay> ghost = keptRunOf(buildIndex, recorder_.replay.seed);
    if (!ghost && (kit::activeLevelRules().timeLimit > 0 || engine::findWithTag("RaceCar"))) ghost = bestRun(buildIndex);
    if (ghost) addGhost(*ghost);
}

void MenuRuns::startRun(int level, uint64_t seed) {
    recorder_.start(level, seed, false, !headless_);
    recording_ = true;
    switchedIn_ = true;
    result_ = "running";
    resultCame_ = false;
    seconds_ = distance_ = 0;
    player_ = {};
    save_ = levelplay::ReplayActions::saveRequested.subscribe([this] {
        if (std::string failure = saveReplay(recorder_.snapshot(figuresNow())); !failure.empty()) {
            engine::logLine("Replays: the replay could not be saved: ", failure);
            return;
        }
        std::vector<levelplay::ReplayActions*> panels;
        engine::findObjectsOfType(panels);
        for (levelplay::ReplayActions* p : panels) p->saved();
    });
    // Watching ends the run (kept as any other) and plays it back in a fresh engine.
    watchSub_ = levelplay::ReplayActions::watchRequested.subscribe([this] {
        watchPending_ = true;
        endRun();
    });
}

void MenuRuns::endRun() {
    if (!recording_) return;
    recording_ = false;
    levelplay::ReplayActions::saveRequested.unsubscribe(save_);
    levelplay::ReplayActions::watchRequested.unsubscribe(watchSub_);
    save_ = watchSub_ = 0;
    const Replay& kept = recorder_.finish(figuresNow());
    keepRun(kept);
    if (watchPending_) watch_ = kept;
    watchPending_ = false;
}

RunSummary MenuRuns::figuresNow() const {
    RunSummary s;
    s.result = result_;
    s.gameSeconds = seconds_;
    s.distance = distance_;
    return s;
}

void MenuRuns::afterFrame(double realSeconds) {
    // The frame the level switched in at the end of is the menu's (or the run's before);
    // the run's input is kept from the next one on.
    if (std::exchange(switchedIn_, false) || !recording_) return;
    recorder_.frame(realSeconds);
    recorder_.pose();
    // The figures stay those of the moment the result came.
    if (resultCame_) return;
    seconds_ = engine::Time::timeSinceLevelLoad();
    if (const levelplay::PlayerHandler* p = player_.get()) distance_ = p->distance;
}

}  // namespace app
