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
    t.on<&MissionCompletePanel::MainMenu>("MainMenu");
    t.on<&MissionCompletePanel::RestartGame>("RestartGame");
    t.on<&MissionCompletePanel::NextMission>("NextMission");
}

void MissionCompletePanel::onEnable() {
    completedSubscription_ = PlayerHandler::OnPlayerMissionCompleted.subscribe(
        [this](PlayerHandler* player) { startSequence(DisplayResults(player)); });
}

void MissionCompletePanel::onDisable() {
    PlayerHandler::OnPlayerMissionCompleted.unsubscribe(completedSubscription_);
}

Sequence MissionCompletePanel::DisplayResults(Ref<PlayerHandler> player) {
    // Real time: the finish freezes the game while this waits.
    co_await WaitRealSeconds{kResultDelay};
    texts.Show(player.get());
    PayReward();
    ResultTexts::Animate(object());
}

void MissionCompletePanel::PayReward() {
    const int reward = kit::activeLevelRules().levelReward;
    if (Text* t = texts.totalMoney.get()) t->text = std::to_string(reward);
    // A repeated finish report shows the panel again but never pays the level twice.
    if (reward == 0 || rewardPaid_) return;
    rewardPaid_ = true;
    // Money is a 32-bit integer in the saved game: a full purse stays full instead of wrapping.
    const long long money = static_cast<long long>(Prefs::getInt("Currency")) + reward;
    Prefs::setInt("Currency", static_cast<int>(std::min<long long>(money, INT_MAX)));
}

void MissionCompletePanel::MainMenu() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->MainMenu();
}

void MissionCompletePanel::RestartGame() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->RestartGame();
}

void MissionCompletePanel::NextMission() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->NextMission();
}

}  // namespace levelplay
