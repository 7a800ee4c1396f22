#include "levelplay/PauseMenu.h"

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "kit/MainMenuEntry.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/window.h"
#include "shell/SoundSetting.h"
#include "levelplay/ChaseCamera.h"

namespace levelplay {
using namespace engine;

void PauseMenu::describe(Fields& f) {
    f("pausedMenu", pausedMenu);
    f("pausedButtons", pausedButtons);
    f("optionsMenu", optionsMenu);
    f("optionsMenu_PP", optionsMenu_PP);
}

void PauseMenu::messages(MessageTable<PauseMenu>& t) {
    t.on<&PauseMenu::ResumeGame>("ResumeGame");
    t.on<&PauseMenu::RestartGame>("RestartGame");
    t.on<&PauseMenu::MainMenu>("MainMenu");
    t.onWithArg<&PauseMenu::OptionsMenuMessage>("OptionsMenu");
    t.on<&PauseMenu::ChangeCamera>("ChangeCamera");
}

void PauseMenu::onEnable() {
    pausedSubscription_ = LevelFlow::OnPaused.subscribe([this] { OnPaused(); });
    resumedSubscription_ = LevelFlow::OnResumed.subscribe([this] { OnResumed(); });
    focusSubscription_ = Window::focusChanged().subscribe([this](bool focused) { OnFocusChanged(focused); });
}

void PauseMenu::onDisable() {
    LevelFlow::OnPaused.unsubscribe(pausedSubscription_);
    LevelFlow::OnResumed.unsubscribe(resumedSubscription_);
    Window::focusChanged().unsubscribe(focusSubscription_);
}

void PauseMenu::SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
}

void PauseMenu::OnPaused() {
    SetActive(pausedMenu, true);
    SetActive(pausedButtons, true);
    // Silence the world whatever the setting; the menu's own sounds ignore the pause.
    AudioListener::setPause(true);
    Time::setTimeScale(0);
}

void PauseMenu::OnResumed() {
    SetActive(pausedMenu, false);
    SetActive(pausedButtons, false);
    shell::SoundSetting::applyToListener();
    Time::setTimeScale(1);
}

void PauseMenu::OnFocusChanged(bool focused) {
    if (focused) return;
    LevelFlow* flow = LevelFlow::Instance();
    if (!flow || flow->paused) return;
    // Only a run that is going on: not before the car exists, not after it ended, and not
    // while something else holds the game frozen (the revive offer, a won run's results),
    // which a resume would wrongly set running again.
    SceneObject* car = flow->player.get();
    const PlayerHandler* run = car ? car->getComponent<PlayerHandler>() : nullptr;
    if (!run || run->gameOver || Time::timeScale() == 0) return;
    flow->Paused();
}

void PauseMenu::ResumeGame() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->Paused();
}

void PauseMenu::RestartGame() {
    if (LevelFlow* flow = LevelFlow::Instance()) flow->RestartGame();
}

void PauseMenu::MainMenu() {
    kit::MainMenuEntry::panelSelection = 1;
    if (LevelFlow* flow = LevelFlow::Instance()) flow->MainMenu();
}

void PauseMenu::OptionsMenu(bool open) {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    const bool imageEffects = kit ? kit->usePostProcessingImageEffects : true;
    SetActive(optionsMenu, !imageEffects && open);
    SetActive(optionsMenu_PP, imageEffects && open);
    SetActive(pausedButtons, !open);
}

void PauseMenu::ChangeCamera() {
    ChaseCamera* camera = findObjectOfType<ChaseCamera>();
    if (!camera) return;
    camera->cameraSwitchCount = camera->cameraSwitchCount >= 2 ? 0 : camera->cameraSwitchCount + 1;
}

}  // namespace levelplay
