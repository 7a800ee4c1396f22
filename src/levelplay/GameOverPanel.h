#pragma once
// The results panel of a lost run: a second after the player handler reports the loss it
// opens over the frozen level with the reason and the run's figures, row by row, and offers
// the main menu and a restart.

#include "levelplay/ResultTexts.h"
#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;

class GameOverPanel : public engine::Component {
public:
    ResultTexts texts;

    /// Delay between the loss and the panel, s of real time.
    static constexpr double kResultDelay = 1.0;

    /// Waits, then shows the figures of `player` (the handler that ended the run).
    engine::Sequence displayResults(engine::Ref<PlayerHandler> player);

    // ---- Button operations -------------------------------------------------------------
    void openMainMenu();
    void restartGame();

    void describe(engine::Fields& f) override { texts.describe(f); }
    static void messages(engine::MessageTable<GameOverPanel>& t);
    void onEnable() override;
    void onDisable() override;

private:
    engine::SubscriptionId diedSubscription_ = 0;
};

}  // namespace levelplay
