#include "levelplay/GameOverPanel.h"

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"

namespace levelplay {
using namespace engine;

void GameOverPanel::messages(MessageTable<GameOverPanel>& t) {
    t.on<&GameOverPanel::MainMenu>("MainMenu");
    t.on<&GameOverPanel::RestartGame>("RestartGame");
}

void GameOverPanel::onEnable() {
    diedSubscription_ = PlayerHandler::OnPlayerDied.subscribe(
        [this](PlayerHandler* player) { startSequence(DisplayResults(player)); });
}

void GameOverPanel::onDisable() { PlayerHandler::OnPlayerDied.unsubscribe(diedSubscription_); }

Sequence GameOverPanel::DisplayResults(Ref<PlayerHandler> player) {
    // Real time: the game may already be frozen.
    co_await WaitRealSeconds{kResultDelay};
    texts.Show(player.get());
    ResultTexts::Animate(object());
}

void GameOverPanel::MainMenu() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->MainMenu();
}

void GameOverPanel::RestartGame() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->RestartGame();
}

}  // namespace levelplay
