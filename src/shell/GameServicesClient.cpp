/*
 * Passes achievement and score reports to the platform's game services, holding them back while a
 * sign-in is running. signIn() opens that waiting period and its callback ends it, running or
 * dropping what whenReady() queued meanwhile. The state is class-wide, so the static calls need no
 * component at hand. Opening a screen does not go through the queue.
 */
#include "shell/GameServicesClient.h"

#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/world.h"

namespace shell {
using namespace engine;

namespace {
constexpr const char* kAchievementsScreen = "templates/AchievementsScreen";
constexpr const char* kLeaderboardScreen = "templates/LeaderboardScreen";

// The name looked for is the path's last part plus the suffix of an instantiated copy:
// "templates/AchievementsScreen" gives "AchievementsScreen(Clone)". A path without a slash is used
// whole, since npos + 1 wraps to 0.
void openScreen(const char* path) {
    // One copy at a time: a second press while the screen is up leaves it as it is.
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1) + "(Clone)";
    if (find(name)) return;
    instantiate(TemplateRef{path});
}
}  // namespace

void GameServicesClient::messages(MessageTable<GameServicesClient>& t) {
    t.on<&GameServicesClient::openAchievements>("ShowAchievementsUI");
    t.on<&GameServicesClient::openLeaderboards>("ShowLeaderboardsUI");
}

void GameServicesClient::onCreate() {
    GameServices::initialize();
    signedIn = false;
    signIn();
}

void GameServicesClient::signIn() {
    if (signingIn) return;
    // Set before authenticate(), so that a callback arriving during that very call is not
    // overwritten and the queue left waiting.
    signingIn = true;
    GameServices::authenticate([](bool success) {
        // Cleared before the held calls run, so one that calls whenReady() itself goes straight
        // through instead of joining the queue again.
        signingIn = false;
        if (success) signedIn = true;
        // The queue is moved to a local list so that calls run from it cannot change what is being
        // looped over. The clear() makes it surely empty, which a move alone does not promise.
        std::vector<Held> calls = std::move(held.get());
        held.get().clear();
        if (!success && !calls.empty()) logLine("Game services: ", calls.size(), " calls dropped, the sign-in failed");
        for (Held& h : calls) {
            if (success)
                h.call();
            else if (h.dropped)
                h.dropped();
        }
    });
}

// Only a running sign-in delays a call. After a failed one, or before any, the call goes directly
// to the client; signedIn is not consulted.
void GameServicesClient::whenReady(std::function<void()> call, std::function<void()> dropped) {
    if (signingIn)
        held->push_back({std::move(call), std::move(dropped)});
    else
        call();
}

void GameServicesClient::unlockAchievement(const std::string& id) {
    // The id is captured by value because the call may run long after the caller's string is gone.
    whenReady([id] { GameServices::reportProgress(id, 100.0); });
}

void GameServicesClient::incrementAchievement(const std::string& id, int32_t steps) {
    whenReady([id, steps] { GameServices::incrementAchievement(id, steps); });
}

void GameServicesClient::addScoreToLeaderboard(const std::string& leaderboardId, int64_t score) {
    whenReady([leaderboardId, score] { GameServices::reportScore(score, leaderboardId); });
}

void GameServicesClient::showAchievementsUI() {
    GameServices::showAchievements();
    openScreen(kAchievementsScreen);
}

void GameServicesClient::showLeaderboardsUI() {
    GameServices::showLeaderboards();
    openScreen(kLeaderboardScreen);
}

std::string GameServicesClient::achievementId(int number) {
    const auto& ids = GameServices::settings().achievementIds;
    // Numbers count from 1 and the list from 0, so achievement 1 is ids[0]. Testing for at least 1
    // first keeps a negative number from becoming a huge index in the cast.
    if (number >= 1 && static_cast<size_t>(number) <= ids.size()) return ids[static_cast<size_t>(number) - 1];
    logLine("project.json: gameServices.achievementIds has no id for achievement ", number);
    return {};
}

std::string GameServicesClient::leaderboardId() {
    const std::string& id = GameServices::settings().leaderboardId;
    if (id.empty()) logLine("project.json: gameServices.leaderboardId is not set");
    return id;
}

}  // namespace shell
