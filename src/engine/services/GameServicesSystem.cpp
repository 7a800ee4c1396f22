/*
 * Imitates an online game-services account: calls are checked and recorded at once, while their
 * answers wait out a simulated delay. An accepted report goes straight to prefs::ServiceTables,
 * and a closure holding the result goes through post into queue_, which beginFrame empties as
 * clock_ passes each due time. initialize must come before authenticate, and reports and listings
 * are refused until a successful sign-in has been delivered. The static GameServices functions at
 * the end forward to the system in the service table when there is one.
 */
#include "engine/services/GameServicesSystem.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/EngineState.h"
#include "engine/prefs/ServiceTables.h"
#include "platform/log.h"

namespace engine {
namespace {

int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

/// The settings of the loaded project; a faulty section fails the project like any other
/// field, and meanwhile every sign-in fails.
GameServicesSettings loadSettings() {
    GameServicesSettings s;
    if (!hasState()) return s;
    EngineState& state = engine::state();
    auto it = state.project.find("gameServices");
    if (it == state.project.end()) return s;
    const std::string error = parseGameServicesSettings(*it, s);
    if (error.empty()) return s;
    // A fault found earlier in the project is kept; this one is recorded only when there is none.
    if (state.projectError.empty()) state.projectError = state.config.contentDir + "/project.json: " + error;
    logLine(state.projectError);
    // Starts from a fresh object, since `s` may already hold fields read before the fault.
    GameServicesSettings off;
    off.signInSucceeds = false;
    return off;
}

}  // namespace

GameServicesSystem::GameServicesSystem() : settings(loadSettings()) {}

void GameServicesSystem::beginFrame(double realSeconds) {
    // A negative step counts as zero, so the clock never runs backwards.
    clock_ += std::max(0.0, realSeconds);
    if (queue_.empty()) return;
    // Outcomes go out in the order of their calls; one queued by a callback waits its turn.
    auto split = std::stable_partition(queue_.begin(), queue_.end(), [this](const Pending& p) { return p.dueAt > clock_; });
    // Due outcomes are moved out of queue_ before any of them runs, because a callback may call
    // post, and growing queue_ while walking it would invalidate the iterators. With latency 0.5,
    // a call made at clock 2.0 is due at 2.5: it stays queued at 2.48 and goes out at 2.51.
    due_.assign(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
    queue_.erase(split, queue_.end());
    for (auto& p : due_) p.fn();
    due_.clear();
}

// The latency is read when the call is made, so a later change does not move outcomes already
// waiting. Even at latency 0 the outcome waits for a beginFrame, so a callback never runs inside
// the call that queued it.
void GameServicesSystem::post(std::function<void()> fn) { queue_.push_back({clock_ + settings.latency, std::move(fn)}); }

void GameServicesSystem::refuse(const std::string& what, const std::string& why, std::function<void(bool)> done) {
    logLine("Game services: ", what, " refused: ", why);
    post([done = std::move(done)] {
        if (done) done(false);
    });
}

std::string GameServicesSystem::refusal() const {
    if (!initialized_) return "the client is not initialised";
    if (!signedIn_) return "the player is not signed in";
    return {};
}

bool GameServicesSystem::knownAchievement(const std::string& id) const {
    return std::find(settings.achievementIds.begin(), settings.achievementIds.end(), id) != settings.achievementIds.end();
}

void GameServicesSystem::authenticate(std::function<void(bool)> done) {
    if (!initialized_) {
        refuse("sign-in", "the client is not initialised", std::move(done));
        return;
    }
    // The answer is fixed now, but signedIn_ changes only on delivery, so a report made between a
    // first sign-in call and its answer is refused.
    const bool success = settings.signInSucceeds;
    post([this, success, done = std::move(done)] {
        // Set before `done` runs, so the callback can report or list at once.
        signedIn_ = success;
        logLine(success ? "Game services: signed in" : "Game services: Sign-in failed");
        if (done) done(success);
    });
}

// Progress below 100 is accepted but not stored: 60 answers true and leaves the record alone. The
// first report of 100 or more unlocks; later ones answer true and keep the original unlock time.
void GameServicesSystem::reportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    const std::string what = "progress of achievement \"" + id + "\"";
    if (std::string why = refusal(); !why.empty()) return refuse(what, why, std::move(done));
    if (!knownAchievement(id)) return refuse(what, "no such achievement", std::move(done));
    // NaN would fail the comparison with 100 and be answered as a success, and positive infinity
    // would unlock.
    if (!std::isfinite(percent)) return refuse(what, "the progress is not a number", std::move(done));
    bool ok = true;
    prefs::AchievementRecord record = prefs::ServiceTables::achievement(id);
    if (percent >= 100 && record.unlockedAt == 0) {
        record.unlockedAt = now();
        // Raises the count to the goal, so a record unlocked by percentage does not show
        // unfinished steps; a larger stored count is kept.
        record.steps = std::max(record.steps, settings.stepsToUnlock);
        ok = prefs::ServiceTables::storeAchievement(id, record);
        if (ok) logLine("Game services: achievement \"", id, "\" unlocked");
    }
    post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

// Once the achievement is unlocked, further steps are ignored and answered with true, without a
// write.
void GameServicesSystem::increment(const std::string& id, int32_t steps, std::function<void(bool)> done) {
    const std::string what = "increment of achievement \"" + id + "\"";
    if (std::string why = refusal(); !why.empty()) return refuse(what, why, std::move(done));
    if (!knownAchievement(id)) return refuse(what, "no such achievement", std::move(done));
    if (steps <= 0) return refuse(what, "steps must be positive", std::move(done));
    prefs::AchievementRecord record = prefs::ServiceTables::achievement(id);
    bool ok = true;
    if (record.unlockedAt == 0) {
        // Steps stop counting at the goal, so a huge increment cannot wrap around.
        record.steps = static_cast<int32_t>(std::min<int64_t>(int64_t{record.steps} + steps, settings.stepsToUnlock));
        // With a goal of 10, a record of 8 plus 5 steps is held at 10 and unlocks in the same
        // write.
        if (record.steps >= settings.stepsToUnlock) record.unlockedAt = now();
        ok = prefs::ServiceTables::storeAchievement(id, record);
        if (ok && record.unlockedAt != 0) logLine("Game services: achievement \"", id, "\" unlocked");
    }
    post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void GameServicesSystem::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    const std::string what = "score for leaderboard \"" + leaderboardId + "\"";
    if (std::string why = refusal(); !why.empty()) return refuse(what, why, std::move(done));
    // The empty test matters when no leaderboard is configured: an empty id would otherwise equal
    // the empty setting.
    if (leaderboardId.empty() || leaderboardId != settings.leaderboardId)
        return refuse(what, "no such leaderboard", std::move(done));
    const bool ok = prefs::ServiceTables::addScore(leaderboardId, {score, now()});
    if (ok) logLine("Game services: score ", score, " submitted to \"", leaderboardId, "\"");
    post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

// The list is a snapshot taken at the call, so an unlock made while the answer waits is not in it.
// When refused, `done` gets false and an empty list.
void GameServicesSystem::loadAchievements(std::function<void(bool, std::vector<AchievementStatus>)> done) {
    std::vector<AchievementStatus> list;
    const std::string why = refusal();
    if (why.empty()) {
        for (const std::string& id : settings.achievementIds) {
            const prefs::AchievementRecord r = prefs::ServiceTables::achievement(id);
            list.push_back({id, r.unlockedAt != 0, r.unlockedAt, r.steps});
        }
    } else {
        logLine("Game services: achievements cannot be listed: ", why);
    }
    post([done = std::move(done), ok = why.empty(), list = std::move(list)]() mutable {
        if (done) done(ok, std::move(list));
    });
}

void GameServicesSystem::loadScores(const std::string& leaderboardId, int limit,
                                    std::function<void(bool, std::vector<LeaderboardEntry>)> done) {
    std::vector<LeaderboardEntry> list;
    std::string why = refusal();
    if (why.empty() && leaderboardId != settings.leaderboardId) why = "no such leaderboard";
    if (why.empty()) {
        // A negative limit is passed on as 0.
        for (const prefs::ScoreRecord& r : prefs::ServiceTables::scores(leaderboardId, std::max(0, limit)))
            list.push_back({r.score, r.submittedAt});
    } else {
        logLine("Game services: scores of \"", leaderboardId, "\" cannot be listed: ", why);
    }
    post([done = std::move(done), ok = why.empty(), list = std::move(list)]() mutable {
        if (done) done(ok, std::move(list));
    });
}

void GameServicesSystem::show(ServicesScreen screen) { screen_ = screen; }

}  // namespace engine

// ---- The platform calls -------------------------------------------------------------------------
// Without an engine every call does nothing, and a callback is never run.

namespace engine {
namespace {
GameServicesSystem* client() { return services().gameServices; }
}  // namespace

void GameServices::initialize() {
    if (client()) client()->initialize();
}
bool GameServices::isInitialized() { return client() && client()->initialized(); }
void GameServices::authenticate(std::function<void(bool)> done) {
    if (client()) client()->authenticate(std::move(done));
}
bool GameServices::isSignedIn() { return client() && client()->signedIn(); }
void GameServices::reportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    if (client()) client()->reportProgress(id, percent, std::move(done));
}
void GameServices::incrementAchievement(const std::string& id, int32_t steps, std::function<void(bool)> done) {
    if (client()) client()->increment(id, steps, std::move(done));
}
void GameServices::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    if (client()) client()->reportScore(score, leaderboardId, std::move(done));
}
void GameServices::loadAchievements(std::function<void(bool, std::vector<AchievementStatus>)> done) {
    if (client()) client()->loadAchievements(std::move(done));
}
void GameServices::loadScores(const std::string& leaderboardId, int limit,
                              std::function<void(bool, std::vector<LeaderboardEntry>)> done) {
    if (client()) client()->loadScores(leaderboardId, limit, std::move(done));
}
void GameServices::showAchievements() {
    if (client()) client()->show(ServicesScreen::Achievements);
}
void GameServices::showLeaderboards() {
    if (client()) client()->show(ServicesScreen::Leaderboards);
}
ServicesScreen GameServices::requestedScreen() { return client() ? client()->requestedScreen() : ServicesScreen::None; }
const GameServicesSettings& GameServices::settings() {
    // Built once and kept for the whole run, so the returned reference stays valid; sign-in is off
    // in it, as there is no client to sign in with.
    static const GameServicesSettings kNone = [] {
        GameServicesSettings s;
        s.signInSucceeds = false;
        return s;
    }();
    return client() ? client()->settings : kNone;
}
// Replaces the settings for calls made from here on; outcomes already queued keep their due time
// and result.
void GameServices::configure(const GameServicesSettings& settings) {
    if (client()) client()->settings = settings;
}

}  // namespace engine
