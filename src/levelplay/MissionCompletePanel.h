#pragma once
// The results panel of a won run: a second after the player handler reports the finish it
// opens over the frozen level with the run's figures, pays the level's fixed reward into
// "Currency" and offers the main menu, a restart and the next level.

#include "levelplay/ResultTexts.h"
#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;

class MissionCompletePanel : public engine::Component {
public:
    ResultTexts texts;

    /// Delay between the finish and the panel, s of real time.
    static constexpr double kResultDelay = 1.0;

    /// Waits, shows the figures of `player` and pays the level's reward.
    engine::Sequence displayResults(engine::Ref<PlayerHandler> player);

    // ---- Button operations -------------------------------------------------------------
    void openMainMenu();
    void restartGame();
    void nextMission();

    void describe(engine::Fields& f) override { texts.describe(f); }
    static void messages(engine::MessageTable<MissionCompletePanel>& t);
    void onEnable() override;
    void onDisable() override;

private:
    void payReward();
    engine::SubscriptionId completedSubscription_ = 0;
    bool rewardPaid_ = false;
};

}  // namespace levelplay
