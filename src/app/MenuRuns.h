#pragma once
// The level runs a player starts from the menu (and restarts, and goes on to with "next
// level"): each starts from a seed of its own as its scene switches in, so each is
// recorded from there as a run started with --level and that seed would be, and is kept
// as its level's last and best run when it ends (its scene gives way, or the game quits).
// The frame whose press made the scene give way is kept in the input but not counted in the
// replay's frames, so playing it back ends in the level.
// While one records, its results panel offers "save replay" and "watch replay"; in the
// time and race levels it races the ghost of the level's best run, and a challenge races
// the ghost of the challenge's own run when this machine keeps it.

#include <optional>

#include "app/Replay.h"
#include "app/RunRecorder.h"
#include "app/RunSummary.h"
#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;
}

namespace app {

class MenuRuns {
public:
    /// Listens to the engine's scene switches; `headless` runs keep no frame times.
    explicit MenuRuns(bool headless);
    /// Keeps a run still going, as it stood.
    ~MenuRuns();
    MenuRuns(const MenuRuns&) = delete;
    MenuRuns& operator=(const MenuRuns&) = delete;

    /// After each frame the engine ran, with the real seconds it was handed.
    void afterFrame(double realSeconds);
    /// The player picked "watch replay": the run is over and its replay waits in `watch()`.
    bool watchRequested() const { return watch_.has_value(); }
    std::optional<Replay>& watch() { return watch_; }
    /// A run records.
    bool recording() const { return recording_; }

private:
    void onSwitching(int buildIndex);
    void onLoaded(int buildIndex);
    void startRun(int level, uint64_t seed);
    void endRun();
    /// The figures the kept replay carries: those of the result once it came, else the
    /// last frame's.
    RunSummary figuresNow() const;

    bool headless_;
    bool recording_ = false;
    bool watchPending_ = false;
    bool switchedIn_ = false;
    RunRecorder recorder_;
    std::string result_ = "running";
    bool resultCame_ = false;
    double seconds_ = 0, distance_ = 0;  // the level's game seconds and the player's km
    engine::Ref<levelplay::PlayerHandler> player_;
    std::optional<Replay> watch_;
    engine::SubscriptionId switching_ = 0, loaded_ = 0, spawned_ = 0, died_ = 0, completed_ = 0;
    engine::SubscriptionId save_ = 0, watchSub_ = 0;
};

}  // namespace app
