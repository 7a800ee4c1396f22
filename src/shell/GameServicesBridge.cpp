/*
 * Copies progress from the preferences to the game-services client, in one direction only. Scene
 * messages and the first frame trigger it, and GameServicesClient decides whether a report goes
 * out now or waits for the sign-in.
 */
#include "shell/GameServicesBridge.h"

#include <string>

#include "platform/prefs.h"
#include "shell/GameServicesClient.h"

namespace shell {
using namespace engine;

namespace {
constexpr int kAchievements = 14;
}

void GameServicesBridge::describe(Fields& f) { f("pointsTxt", pointsText); }

void GameServicesBridge::messages(MessageTable<GameServicesBridge>& t) {
    t.on<&GameServicesBridge::showAchievements>("ShowAchievements");
    t.on<&GameServicesBridge::showLeaderboards>("ShowLeaderboards");
    t.on<&GameServicesBridge::unlock>("Unlock");
    t.on<&GameServicesBridge::increment>("Increment");
    t.on<&GameServicesBridge::updatePointsText>("UpdatePointsText");
}

// A later bridge replaces an earlier one as the shared instance.
void GameServicesBridge::onCreate() { instance = Ref<GameServicesBridge>(this); }

// The sign-in may still be under way here; the client then holds the score until it is answered.
void GameServicesBridge::onFirstFrame() { submitBalance(); }

void GameServicesBridge::submitBalance() {
    // The balance as it is now, not a best: it goes down after a purchase.
    GameServicesClient::addScoreToLeaderboard(GameServicesClient::leaderboardId(), Prefs::getInt("Currency", 0));
}

void GameServicesBridge::showAchievements() {
    // Achievement numbers start at 1, both in the preference keys and in achievementId(), hence
    // the inclusive bound. Flags already reported are sent again at each opening, as nothing
    // records that they were sent.
    for (int n = 1; n <= kAchievements; ++n) {
        if (Prefs::getInt("Achievements_" + std::to_string(n)) == 1)
            GameServicesClient::unlockAchievement(GameServicesClient::achievementId(n));
    }
    GameServicesClient::showAchievementsUI();
}

void GameServicesBridge::showLeaderboards() {
    submitBalance();
    GameServicesClient::showLeaderboardsUI();
}

// Acts on the service alone: the "Achievements_1" flag is neither read nor set.
void GameServicesBridge::unlock() { GameServicesClient::unlockAchievement(GameServicesClient::achievementId(1)); }

void GameServicesBridge::increment() {
    GameServicesClient::incrementAchievement(GameServicesClient::achievementId(1), 5);
}

}  // namespace shell
