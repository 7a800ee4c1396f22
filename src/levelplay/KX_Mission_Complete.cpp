/*
 * Waits for a won run to be reported, then shows its figures and credits the level's money. The
 * report starts a sequence that waits kResultDelay, fills in the texts, pays the reward and starts
 * the panel's animation, in that order. The button messages are handed to the level's flow
 * controller and do nothing when the scene has none.
 */
#include "levelplay/KX_Mission_Complete.h"

#include <algorithm>
#include <climits>
#include <string>

#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_PlayerHandler.h"
#include "platform/prefs.h"

using namespace engine;

// An index outside 1 to 11 gives 0, which PayReward takes as nothing to credit.
int KX_Mission_Complete::LevelReward(int level) {
    switch (level) {
        case 1: return 1000;
        case 2: return 2000;
        case 3: return 3000;
        case 4: return 4000;
        case 5: return 5000;
        case 6: return 6000;
        case 7: return 7000;
        case 8:
        case 9: return 8000;
        case 10:
        case 11: return 10000;
        default: return 0;
    }
}

void KX_Mission_Complete::messages(MessageTable<KX_Mission_Complete>& t) {
    t.on<&KX_Mission_Complete::MainMenu>("MainMenu");
    t.on<&KX_Mission_Complete::RestartGame>("RestartGame");
    t.on<&KX_Mission_Complete::NextMission>("NextMission");
}

void KX_Mission_Complete::onEnable() {
    completedSubscription_ = KX_PlayerHandler::OnPlayerMissionCompleted.subscribe(
        [this](KX_PlayerHandler* player) { startSequence(DisplayResults(player)); });
}

void KX_Mission_Complete::onDisable() {
    // The subscribed lambda holds this object's bare address, so it must not stay registered after
    // the component is gone.
    KX_PlayerHandler::OnPlayerMissionCompleted.unsubscribe(completedSubscription_);
}

Sequence KX_Mission_Complete::DisplayResults(Ref<KX_PlayerHandler> player) {
    // Real time: the finish freezes the game while this waits.
    co_await WaitRealSeconds{kResultDelay};
    texts.Show(player.get());
    PayReward();
    KX_ResultTexts::Animate(object());
}

void KX_Mission_Complete::PayReward() {
    const int reward = LevelReward(Scenes::activeIndex());
    // Written before the early return, so a repeated report still shows the amount.
    if (Text* t = texts.totalMoney.get()) t->text = std::to_string(reward);
    // A repeated finish report shows the panel again but never pays the level twice.
    if (reward == 0 || rewardPaid_) return;
    rewardPaid_ = true;
    // Money is a 32-bit integer in the saved game: a full purse stays full instead of wrapping.
    const long long money = static_cast<long long>(Prefs::getInt("Currency")) + reward;
    // With 2147483000 stored and a reward of 1000, the sum 2147484000 is cut to 2147483647.
    Prefs::setInt("Currency", static_cast<int>(std::min<long long>(money, INT_MAX)));
}

void KX_Mission_Complete::MainMenu() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->MainMenu();
}

void KX_Mission_Complete::RestartGame() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->RestartGame();
}

void KX_Mission_Complete::NextMission() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->NextMission();
}
