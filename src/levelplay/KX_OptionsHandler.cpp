/*
 * Runs the pause menu: it shows and hides the panels, silences the sound and stops game time. The
 * resume button does not do this directly; it asks the flow controller, whose paused and resumed
 * events come back here and switch panels, sound and time scale together. Losing the window's
 * focus during a run takes the same path. The subscriptions last only while the component is
 * enabled.
 */
#include "levelplay/KX_OptionsHandler.h"

#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_PlayerHandler.h"
#include "levelplay/KX_TarvossProperties.h"
#include "menus/KX_MainMenuHandler.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/window.h"
#include "shell/SoundSetting.h"
#include "streaming/KX_CarCamera.h"

using namespace engine;

void KX_OptionsHandler::describe(Fields& f) {
    f("pausedMenu", pausedMenu);
    f("pausedButtons", pausedButtons);
    f("optionsMenu", optionsMenu);
    f("optionsMenu_PP", optionsMenu_PP);
}

void KX_OptionsHandler::messages(MessageTable<KX_OptionsHandler>& t) {
    t.on<&KX_OptionsHandler::ResumeGame>("ResumeGame");
    t.on<&KX_OptionsHandler::RestartGame>("RestartGame");
    t.on<&KX_OptionsHandler::MainMenu>("MainMenu");
    t.onWithArg<&KX_OptionsHandler::OptionsMenuMessage>("OptionsMenu");
    t.on<&KX_OptionsHandler::ChangeCamera>("ChangeCamera");
}

void KX_OptionsHandler::onEnable() {
    pausedSubscription_ = KX_GamePlayHandler::OnPaused.subscribe([this] { OnPaused(); });
    resumedSubscription_ = KX_GamePlayHandler::OnResumed.subscribe([this] { OnResumed(); });
    focusSubscription_ = Window::focusChanged().subscribe([this](bool focused) { OnFocusChanged(focused); });
}

void KX_OptionsHandler::onDisable() {
    KX_GamePlayHandler::OnPaused.unsubscribe(pausedSubscription_);
    KX_GamePlayHandler::OnResumed.unsubscribe(resumedSubscription_);
    Window::focusChanged().unsubscribe(focusSubscription_);
}

void KX_OptionsHandler::SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
}

void KX_OptionsHandler::OnPaused() {
    SetActive(pausedMenu, true);
    SetActive(pausedButtons, true);
    // Silence the world whatever the setting; the menu's own sounds ignore the pause.
    AudioListener::setPause(true);
    // Stops what runs on game time; OnFocusChanged also reads this zero as a sign that the game is
    // already held.
    Time::setTimeScale(0);
}

void KX_OptionsHandler::OnResumed() {
    SetActive(pausedMenu, false);
    SetActive(pausedButtons, false);
    // Sound comes back as the sound setting has it, not unconditionally.
    SoundSetting::applyToListener();
    Time::setTimeScale(1);
}

void KX_OptionsHandler::OnFocusChanged(bool focused) {
    // Regaining focus does not resume the game; that is left to the player.
    if (focused) return;
    KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance();
    // Paused() is a toggle, so calling it on a paused game would resume it.
    if (!flow || flow->paused) return;
    // Only a run that is going on: not before the car exists, not after it ended, and not
    // while something else holds the game frozen (the revive offer, a won run's results),
    // which a resume would wrongly set running again.
    SceneObject* car = flow->player.get();
    const KX_PlayerHandler* run = car ? car->getComponent<KX_PlayerHandler>() : nullptr;
    if (!run || run->gameOver || Time::timeScale() == 0) return;
    flow->Paused();
}

void KX_OptionsHandler::ResumeGame() {
    // The same toggle as for pausing, so it resumes only a game that is paused.
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->Paused();
}

void KX_OptionsHandler::RestartGame() {
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->RestartGame();
}

void KX_OptionsHandler::MainMenu() {
    KX_MainMenuHandler::PanelSelectionInt = 1;
    if (KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance()) flow->MainMenu();
}

void KX_OptionsHandler::OptionsMenu(bool open) {
    const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
    // Without the settings record the image-effects panel is used.
    const bool imageEffects = kit ? kit->usePostProcessingImageEffects : true;
    // At most one options panel is open. With image effects on, opening shows optionsMenu_PP and
    // hides optionsMenu and the pause buttons; closing hides both panels and brings the buttons
    // back.
    SetActive(optionsMenu, !imageEffects && open);
    SetActive(optionsMenu_PP, imageEffects && open);
    SetActive(pausedButtons, !open);
}

void KX_OptionsHandler::ChangeCamera() {
    KX_CarCamera* camera = findObjectOfType<KX_CarCamera>();
    if (!camera) return;
    // Steps 0, 1, 2 and back to 0; a value above 2 also returns to 0.
    camera->cameraSwitchCount = camera->cameraSwitchCount >= 2 ? 0 : camera->cameraSwitchCount + 1;
}
