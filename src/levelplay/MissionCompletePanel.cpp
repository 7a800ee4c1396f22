#include "levelplay/MissionCompletePanel.h"

#include <algorithm>
#include <climits>
#include <string>

#include "kit/LevelRules.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/prefs.h"

namespace levelplay {
using namespace engine;

void MissionCompletePanel::messages(MessageTable<MissionCompletePanel>& t) {
    t.on<&MissionCompletePanel::openMainMenu>("MainMenu");
    t.on<&MissionCompletePanel::restartGame>("RestartGame");
    t.on<&MissionCompletePanel::nextMission>("NextMission");
}

void MissionCompletePanel::onEnable() {
    completedSubscription_ = PlayerHandler::missionCompleted.subscribe(
        [this](PlayerHandler* player) { startSequence(displayResults(player)); });
}

void MissionCompletePanel::onDisable() {
    PlayerHandler::missionCompleted.unsubscribe(completedSubscription_);
}

Sequence MissionCompletePanel::displayResults(Ref<PlayerHandler> player) {
    // Real time: the finish freezes the game while this waits.
    co_await WaitRealSeconds{kResultDelay};
    texts.show(player.get());
    payReward();
    // The total row counts the reward the panel just paid.
    if (Text* total = texts.totalBanked.get())
        total->text = std::to_string(static_cast<long long>(player.get() ? player.get()->moneyBanked : 0) + kit::activeLevelRules().levelReward);
    ResultTexts::animate(object());
}

void MissionCompletePanel::payReward() {
    const int reward = kit::activeLevelRules().levelReward;
    if (Text* t = texts.totalMoney.get()) t->text = std::to_string(reward);
    // A repeated finish report shows the panel again but never pays the level twice.
    if (reward == 0 || rewardPaid_) return;
    rewardPaid_ = true;
    // Money is a 32-bit integer in the saved game: a full purse stays full instead of wrapping.
    const long long money = static_cast<long long>(Prefs::getInt("Currency")) + reward;
    Prefs::setInt("Currency", static_cast<int>(std::min<long long>(money, INT_MAX)));
}

void MissionCompletePanel::openMainMenu() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->openMainMenu();
}

void MissionCompletePanel::restartGame() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->restartGame();
}

void MissionCompletePanel::nextMission() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->nextMission();
}

}  // namespace levelplay
