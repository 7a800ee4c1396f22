/*
 * While enabled, waits for the report of a lost run and answers it with a delayed sequence that
 * fills the result rows and then animates them. The button messages are handed to the level flow
 * and do nothing when there is none.
 */
#include "levelplay/GameOverPanel.h"

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"

namespace levelplay {
using namespace engine;

void GameOverPanel::messages(MessageTable<GameOverPanel>& t) {
    t.on<&GameOverPanel::openMainMenu>("MainMenu");
    t.on<&GameOverPanel::restartGame>("RestartGame");
}

void GameOverPanel::onEnable() {
    diedSubscription_ = PlayerHandler::playerDied.subscribe(
        [this](PlayerHandler* player) { startSequence(displayResults(player)); });
}

void GameOverPanel::onDisable() { PlayerHandler::playerDied.unsubscribe(diedSubscription_); }

Sequence GameOverPanel::displayResults(Ref<PlayerHandler> player) {
    // Real time: the game may already be frozen.
    co_await WaitRealSeconds{kResultDelay};
    // The reference is resolved after the wait, so the figures are the handler's at this moment,
    // not at the loss.
    texts.show(player.get());
    ResultTexts::animate(object());
}

void GameOverPanel::openMainMenu() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->openMainMenu();
}

void GameOverPanel::restartGame() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->restartGame();
}

}  // namespace levelplay
