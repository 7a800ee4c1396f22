/*
 * Turns the level flow's pause and resume events into what the player sees and hears, and hands
 * the menu's buttons back to that flow. The resume button and a lost focus just ask LevelFlow to
 * toggle; panels, sound and time scale change when its event comes back, so a pause begun
 * elsewhere looks the same. The event subscriptions last from onEnable to onDisable.
 */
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
    // The key is a string of its own and differs from the member's name, so renaming one does not
    // rename the other.
    f("optionsMenu_PP", optionsMenuWithEffects);
}

void PauseMenu::messages(MessageTable<PauseMenu>& t) {
    t.on<&PauseMenu::resumeGame>("ResumeGame");
    t.on<&PauseMenu::restartGame>("RestartGame");
    t.on<&PauseMenu::openMainMenu>("MainMenu");
    t.onWithArg<&PauseMenu::showOptionsMessage>("OptionsMenu");
    t.on<&PauseMenu::nextView>("ChangeCamera");
}

// The callbacks capture this, so each id is kept for onDisable to end its subscription.
void PauseMenu::onEnable() {
    pausedSubscription_ = LevelFlow::gamePaused.subscribe([this] { onGamePaused(); });
    resumedSubscription_ = LevelFlow::gameResumed.subscribe([this] { onGameResumed(); });
    focusSubscription_ = Window::focusChanged().subscribe([this](bool focused) { onFocusChanged(focused); });
}

void PauseMenu::onDisable() {
    LevelFlow::gamePaused.unsubscribe(pausedSubscription_);
    LevelFlow::gameResumed.unsubscribe(resumedSubscription_);
    Window::focusChanged().unsubscribe(focusSubscription_);
}

void PauseMenu::setShown(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
}

void PauseMenu::onGamePaused() {
    setShown(pausedMenu, true);
    setShown(pausedButtons, true);
    // Silence the world whatever the setting; the menu's own sounds ignore the pause.
    AudioListener::setPause(true);
    // onFocusChanged also reads a time scale of 0 as "already frozen".
    Time::setTimeScale(0);
}

void PauseMenu::onGameResumed() {
    setShown(pausedMenu, false);
    setShown(pausedButtons, false);
    shell::SoundSetting::applyToListener();
    Time::setTimeScale(1);
}

void PauseMenu::onFocusChanged(bool focused) {
    if (focused) return;
    LevelFlow* flow = LevelFlow::instance();
    // togglePause works both ways: without the test for paused, losing focus in an open menu would
    // resume the run.
    if (!flow || flow->paused) return;
    // Only a run that is going on: not before the car exists, not after it ended, and not
    // while something else holds the game frozen (the revive offer, a won run's results),
    // which a resume would wrongly set running again.
    SceneObject* car = flow->player.get();
    const PlayerHandler* run = car ? car->getComponent<PlayerHandler>() : nullptr;
    if (!run || run->gameOver || Time::timeScale() == 0) return;
    flow->togglePause();
}

void PauseMenu::resumeGame() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->togglePause();
}

void PauseMenu::restartGame() {
    if (LevelFlow* flow = LevelFlow::instance()) flow->restartGame();
}

void PauseMenu::openMainMenu() {
    // Stored before the flow is asked to leave, so the value is in place by the time the main menu
    // can read it.
    kit::MainMenuEntry::panelSelection = 1;
    if (LevelFlow* flow = LevelFlow::instance()) flow->openMainMenu();
}

// Opening shows one of the two pages, closing hides both. Without settings the page for image
// effects is taken.
void PauseMenu::showOptions(bool open) {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    const bool imageEffects = kit ? kit->usePostProcessingImageEffects : true;
    setShown(optionsMenu, !imageEffects && open);
    setShown(optionsMenuWithEffects, imageEffects && open);
    setShown(pausedButtons, !open);
}

void PauseMenu::nextView() {
    ChaseCamera* camera = findObjectOfType<ChaseCamera>();
    if (!camera) return;
    // Steps 0, 1, 2, then 0 again; a value above 2 also returns to 0.
    camera->requestedView = camera->requestedView >= 2 ? 0 : camera->requestedView + 1;
}

}  // namespace levelplay
