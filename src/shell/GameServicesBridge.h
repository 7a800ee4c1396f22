#pragma once
// Mirrors the saved game to the game-services client: it submits the "Currency" balance as
// the leaderboard score before its first frame and whenever the leaderboard is opened, and
// before opening the achievements screen it reports every achievement flag that is set.
// It never writes the saved game.

#include <cstdint>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

namespace shell {

class GameServicesBridge : public engine::Component {
public:
    /// The last one created.
    static inline engine::ClassField<engine::Ref<GameServicesBridge>> instance{};

    /// Set by the scene; not written here.
    engine::Ref<engine::Text> pointsText;

    /// Reports each flag "Achievements_1" to "Achievements_14" that equals 1, in that order,
    /// then opens the achievements screen.
    void showAchievements();
    /// Submits "Currency", then opens the leaderboard screen.
    void showLeaderboards();
    /// Unlocks, or advances by 5 steps, the achievement of "Achievements_1".
    void unlock();
    void increment();
    void updatePointsText() {}

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<GameServicesBridge>& t);
    void onCreate() override;
    void onFirstFrame() override;

private:
    static void submitBalance();
};

}  // namespace shell
