/*
 * Listens for the player's death while enabled, and after a real-time delay fills in the result
 * texts and animates them. Its two buttons only forward to the gameplay handler, which does the
 * actual scene change; without one they have no effect.
 */
#include "levelplay/KX_GameOverPanel.h"

#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_PlayerHandler.h"

using namespace engine;

void KX_GameOverPanel::messages(MessageTable<KX_GameOverPanel>& t) {
    t.on<&KX_GameOverPanel::MainMenu>("MainMenu");
    t.on<&KX_GameOverPanel::RestartGame>("RestartGame");
}

void KX_GameOverPanel::onEnable() {
    diedSubscription_ = KX_PlayerHandler::OnPlayerDied.subscribe(
        [this](KX_PlayerHandler* player) { startSequence(DisplayResults(player)); });
}

void KX_GameOverPanel::onDisable() { KX_PlayerHandler::OnPlayerDied.unsubscribe(diedSubscription_); }

Sequence KX_GameOverPanel::DisplayResults(Ref<KX_PlayerHandler> player) {
    // Real time: the game may already be frozen.
    co_await WaitRealSeconds{kResultDelay};
    // Resolved only now, after the wait, so the texts show the handler's figures as they stand at
    // this point.
    texts.Show(player.get());
    KX_ResultTexts::Animate(object());
}

void KX_GameOverPanel::MainMenu() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->MainMenu();
}

void KX_GameOverPanel::RestartGame() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->RestartGame();
}
