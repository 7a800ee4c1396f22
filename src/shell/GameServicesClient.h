#pragma once
// The game's side of the game-services client: it starts the client and signs the player in
// when it is created, and offers class-wide calls to unlock or advance an achievement,
// submit the leaderboard score and open the achievements and leaderboard screens. The
// client's answers are ignored except the sign-in's.
//
// Calls made while the sign-in is still under way are held and handed to the client once
// the player is signed in, so the first frame's submission is not lost to the wait; if the
// sign-in fails they are dropped with a log line, as the client would refuse them anyway.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"

namespace shell {

class GameServicesClient : public engine::Component {
public:
    /// False from creation until a sign-in succeeds. Nothing in the game reads it.
    static inline engine::ClassField<bool> signedIn{false};

    static void signIn();
    /// Reports the achievement complete.
    static void unlockAchievement(const std::string& id);
    static void incrementAchievement(const std::string& id, int32_t steps);
    static void addScoreToLeaderboard(const std::string& leaderboardId, int64_t score);
    /// Opens the game's achievements screen or leaderboard screen over the current scene.
    static void showAchievementsUI();
    static void showLeaderboardsUI();

    /// The account's id of achievement `number` (1 to 14), or "" (logged) when not set.
    static std::string achievementId(int number);
    static std::string leaderboardId();

    void onCreate() override;
    static void messages(engine::MessageTable<GameServicesClient>& t);

    // Button-bound forms of the screens' calls.
    void openAchievements() { showAchievementsUI(); }
    void openLeaderboards() { showLeaderboardsUI(); }

    /// Runs `call` now, or once the sign-in under way has succeeded; `dropped` (may be
    /// empty) runs instead when that sign-in fails.
    static void whenReady(std::function<void()> call, std::function<void()> dropped = {});

private:
    static inline engine::ClassField<bool> signingIn{false};
    struct Held {
        std::function<void()> call, dropped;
    };
    static inline engine::ClassField<std::vector<Held>> held{};
};

}  // namespace shell
