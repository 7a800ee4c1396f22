/*
 * Runs a level from loading to leaving it. Creation settles the mode, the music and the stored
 * choices; the first frame spawns the chosen car, and its controls are released after a short
 * hold. Events from the player handler then restart that hold on a spawn or end the run on a
 * death, which stores the score and the play count. Leaving goes either straight to the menu or
 * through a loading screen whose fill decides when the next scene loads. Stored preferences carry
 * the choices between scenes.
 */
#include "levelplay/KX_GamePlayHandler.h"

#include <algorithm>
#include <climits>

#include "ads/AdHub.h"
#include "levelplay/KX_PlayerCars.h"
#include "levelplay/KX_PlayerHandler.h"
#include "levelplay/KX_TarvossProperties.h"
#include "menus/KX_MainMenuHandler.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "shell/SoundSetting.h"
#include "vehicle/VMX.h"
#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_CreateAudioSource.h"

using namespace engine;

namespace {

// The one-way key is also the answer for a value outside the enum, so the result is never null.
const char* bestScoreKey(KX_GamePlayHandler::Mode mode) {
    switch (mode) {
        case KX_GamePlayHandler::Mode::TwoWay: return "bestScoreTwoWay";
        case KX_GamePlayHandler::Mode::TimeAttack: return "bestScoreTimeAttack";
        case KX_GamePlayHandler::Mode::Bomb: return "bestScoreBomb";
        case KX_GamePlayHandler::Mode::OneWay: break;
    }
    return "bestScoreOneWay";
}

constexpr double kSoundtrackVolume = 0.35;
/// The listener stays silent this long after the level loads, so the spawn makes no noise (s).
constexpr double kSilentStart = 0.5;

}  // namespace

// Searches the scene only while the cached reference is empty, and returns null when no handler
// exists.
KX_GamePlayHandler* KX_GamePlayHandler::Instance() {
    if (!_instance.get()) _instance = Ref<KX_GamePlayHandler>(findObjectOfType<KX_GamePlayHandler>());
    return _instance.get().get();
}

// Levels 1, 3 and 9 run against the clock and 12 has two-way traffic; any other, such as 5, is
// one-way. No level maps to the bomb mode.
int KX_GamePlayHandler::ModeIndexOfLevel(int level) {
    switch (level) {
        case 1:
        case 3:
        case 9: return static_cast<int>(Mode::TimeAttack);
        case 12: return static_cast<int>(Mode::TwoWay);
        default: return static_cast<int>(Mode::OneWay);
    }
}

void KX_GamePlayHandler::describe(Fields& f) {
    f("dayOrNight", dayOrNight);
    f("mode", mode);
    f("gameplayCanvas", gameplayCanvas);
    f("CanvasForLoadings", CanvasForLoadings);
    f("LoadingScreenNew", LoadingScreenNew);
    f("spawnLocation", spawnLocation);
    f("player", player);
    f("selectedCarIndex", selectedCarIndex);
    f("selectedModeIndex", selectedModeIndex);
    f("minimumSpeed", minimumSpeed);
    f("gameStarted", gameStarted);
    f("paused", paused);
    f("totalPlayedCount", totalPlayedCount);
    f("gameplaySoundtrack", gameplaySoundtrack);
}

void KX_GamePlayHandler::messages(MessageTable<KX_GamePlayHandler>& t) {
    t.on<&KX_GamePlayHandler::Paused>("Paused");
    t.on<&KX_GamePlayHandler::MainMenu>("MainMenu");
    t.on<&KX_GamePlayHandler::NextMission>("NextMission");
    t.on<&KX_GamePlayHandler::RestartGame>("RestartGame");
}

// ---- Level start ----------------------------------------------------------------------

void KX_GamePlayHandler::onCreate() {
    Time::setTimeScale(1);
    // Silences the listener for the start; onFrame() raises it again once kSilentStart has passed.
    AudioListener::setVolume(0);
    SoundSetting::applyToListener();

    const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
    if (kit && !kit->gameplayClips.empty()) {
        const auto& clip = kit->gameplayClips[Random::range(0, static_cast<int>(kit->gameplayClips.size()))];
        AudioSource* music = VMX_CreateAudioSource::NewAudioSource(object(), "GamePlay Soundtrack", 0, 0,
                                                                   kSoundtrackVolume, clip, true, true, false);
        if (music) {
            // Exempt from the listener's pause and volume, so the music is already heard during
            // the silent start.
            music->ignoreListenerPause = true;
            music->ignoreListenerVolume = true;
        }
        gameplaySoundtrack = music;
    }

    // A level decides the mode, whatever the menu stored before. Scenes outside the level
    // list (test tracks, tools) keep the mode they set.
    const bool isLevel = IsLevel(Scenes::activeIndex());
    // Must be written before selectedModeIndex is read back below, or the level would run in the
    // mode stored earlier.
    if (isLevel) Prefs::setInt("SelectedModeIndex", ModeIndexOfLevel(Scenes::activeIndex()));
    selectedCarIndex = Prefs::getInt("SelectedPlayerCarIndex");
    selectedModeIndex = Prefs::getInt("SelectedModeIndex");
    totalPlayedCount = Prefs::getInt("TotalPlayedCount");
    // The range check protects the cast to Mode.
    if (isLevel && selectedModeIndex >= 0 && selectedModeIndex <= 3) mode = static_cast<Mode>(selectedModeIndex);
}

void KX_GamePlayHandler::onEnable() {
    spawnedSubscription_ = KX_PlayerHandler::OnPlayerSpawned.subscribe([this](KX_PlayerHandler* p) { OnPlayerSpawned(p); });
    diedSubscription_ = KX_PlayerHandler::OnPlayerDied.subscribe([this](KX_PlayerHandler* p) { OnPlayerDied(p); });
    loadedSubscription_ = Scenes::loaded().subscribe([this](int index) { OnSceneLoaded(index); });
}

// The callbacks capture this object, so they must not outlive its enabled state.
void KX_GamePlayHandler::onDisable() {
    KX_PlayerHandler::OnPlayerSpawned.unsubscribe(spawnedSubscription_);
    KX_PlayerHandler::OnPlayerDied.unsubscribe(diedSubscription_);
    Scenes::loaded().unsubscribe(loadedSubscription_);
}

void KX_GamePlayHandler::onFirstFrame() {
    if (AdHub* ads = AdHub::Instance()) ads->bannerView.Hide();
    if (SceneObject* loadings = CanvasForLoadings.get()) loadings->setActive(false);
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(true);
    if (SceneObject* screen = LoadingScreenNew.get()) screen->setActive(false);

    // Must come before `player` is read, since spawning is what sets it.
    SpawnPlayer();
    SceneObject* car = player.get();
    // The hold runs even without a car, so gameStarted still becomes true.
    startSequence(StartHold(car ? car->getComponent<VMX_CarControllerV3>() : nullptr));
}

// Each failure is logged and leaves `player` unset; the level then goes on without a car.
void KX_GamePlayHandler::SpawnPlayer() {
    const KX_PlayerCars* catalogue = KX_PlayerCars::Instance();
    TemplateRef vehicle;
    if (!catalogue) {
        log("KX_GamePlayHandler: no car catalogue; the level starts without a player car");
        return;
    }
    // The bomb mode has its own car, and the player's selection is ignored.
    if (mode == Mode::Bomb) {
        vehicle = catalogue->bombedVehicleForBombMode;
    } else if (!catalogue->cars.empty()) {
        int index = selectedCarIndex;
        if (index < 0 || index >= static_cast<int>(catalogue->cars.size())) {
            // A saved game from another catalogue: drive the first car rather than none.
            logLine("KX_GamePlayHandler: stored car index ", index, " is not in the catalogue of ",
                    catalogue->cars.size(), " cars; car 0 starts instead");
            index = 0;
        }
        vehicle = catalogue->cars[static_cast<size_t>(index)].playerCar;
    }
    // Catches both an empty catalogue and an entry without a car template.
    if (vehicle.empty()) {
        log("KX_GamePlayHandler: the car catalogue has no car for this mode; the level starts without a player car");
        return;
    }
    SceneObject* spawn = spawnLocation.get();
    if (!spawn) {
        log("KX_GamePlayHandler: no spawnLocation; the level starts without a player car");
        return;
    }

    const Vec3 at = spawn->transform().position();
    VMX_CarControllerV3* car = VMX::SpawnVMX(vehicle, at, spawn->transform().rotation(), true, false, true);
    if (!car) return;
    player = &car->object();
    // The car starts straight along the road whatever way the marker faces, already rolling.
    car->transform().setPositionAndRotation(at, Quat::identity());
    PhysicsBody* body = car->rigid.get();
    // Falls back to the car's own component when its `rigid` reference is not filled in.
    if (!body) body = car->getComponent<PhysicsBody>();
    // A minimumSpeed of 35 gives a starting velocity of 20 along the world's Z axis.
    if (body) body->setVelocity(Vec3(0, 0, minimumSpeed / 1.75));
    if (dayOrNight == DayOrNight::Night || dayOrNight == DayOrNight::Rainy) car->lowBeamHeadLightsOn = true;
}

// Waits in game time, so the hold does not run down while the game is frozen. The car is held by
// reference because it may be gone by the end of the wait.
Sequence KX_GamePlayHandler::StartHold(Ref<VMX_CarControllerV3> car) {
    co_await WaitSeconds{kStartHold};
    VMX::SetControl(car.get(), true);
    gameStarted = true;
}

// Every announced spawn takes the controls away again and starts a new hold, so a later spawn in
// the same level gets the same start as the first.
void KX_GamePlayHandler::OnPlayerSpawned(KX_PlayerHandler* handler) {
    gameStarted = false;
    VMX_CarControllerV3* car = handler ? handler->carController.get() : nullptr;
    VMX::SetControl(car, false);
    startSequence(StartHold(car));
}

void KX_GamePlayHandler::onFrame() {
    // Checked every frame rather than once, so a volume lowered later also returns to 1 when the
    // game is not paused.
    if (AudioListener::volume() < 1 && !paused && Time::timeSinceLevelLoad() > kSilentStart)
        AudioListener::setVolume(1);
}

void KX_GamePlayHandler::OnSceneLoaded(int) {
    // A level can be left while the game is frozen; without this the scene that follows could
    // stand still.
    Time::setTimeScale(1);
    SoundSetting::applyToListener();
}

// ---- End of a lost run ---------------------------------------------------------------------

void KX_GamePlayHandler::OnPlayerDied(KX_PlayerHandler* handler) { startSequence(GameOverSequence(handler)); }

// The HUD goes at once, while the pause and the saving follow after the delay. `mode` picks the
// key, so each mode keeps its own score.
Sequence KX_GamePlayHandler::GameOverSequence(Ref<KX_PlayerHandler> handler) {
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(false);
    // Real time: the revive offer may already have frozen the game.
    co_await WaitRealSeconds{kGameOverDelay};
    // Called directly and not through Paused(), so `paused` does not flip and the HUD's children
    // keep their state.
    OnPaused();
    // The last run's score, whether it beat the stored one or not.
    if (KX_PlayerHandler* p = handler.get())
        Prefs::setInt(bestScoreKey(mode), static_cast<int>(std::clamp(p->score, 0.0, double(INT_MAX))));
    // Counted even if the handler is gone by now and no score could be stored.
    totalPlayedCount += 1;
    Prefs::setInt("TotalPlayedCount", totalPlayedCount);
}

// ---- Pause ------------------------------------------------------------------------------

void KX_GamePlayHandler::Paused() {
    // One message serves both directions: the first call pauses, the next resumes.
    paused = !paused;
    if (paused) {
        if (AdHub* ads = AdHub::Instance()) ads->__GamePausedFailedCompleted();
        SetHudChildrenActive(false);
        OnPaused();
    } else {
        HideBanners();
        SetHudChildrenActive(true);
        OnResumed();
    }
}

void KX_GamePlayHandler::SetHudChildrenActive(bool active) {
    // Looked up by name, so renaming that canvas object would leave the HUD unchanged on pause.
    SceneObject* hud = find("KX_GameplayCanvas");
    if (!hud) return;
    // Only the first kPausedHudChildren children are switched, so child order matters: those after
    // them keep their state during a pause.
    const int n = std::min(kPausedHudChildren, hud->childCount());
    for (int i = 0; i < n; ++i) hud->child(i)->setActive(active);
}

// ---- Leaving the level ---------------------------------------------------------------------

void KX_GamePlayHandler::MainMenu() {
    // Set before the load so that the menu scene finds it when it starts.
    KX_MainMenuHandler::PanelSelectionInt = 1;
    Scenes::load(0);
    HideBanners();
}

void KX_GamePlayHandler::NextMission() {
    ShowLoadingScreen();
    // After the last level built so far there is nothing to load: the menu follows instead.
    int next = Scenes::activeIndex() + 1;
    if (!Scenes::exists(next)) {
        logLine("Level ", next, " is not in the game; the main menu follows level ", next - 1);
        KX_MainMenuHandler::PanelSelectionInt = 1;
        // Scene 0 is the menu, as in MainMenu(), but here it is reached through the loading
        // screen. If level 12 were the last, 13 would not exist and 0 would load.
        next = 0;
    }
    startSequence(LoadWhenScreenIsFull(next));
    HideBanners();
}

void KX_GamePlayHandler::RestartGame() {
    ShowLoadingScreen();
    // Reloads the active scene, so everything set up at creation is set up anew.
    startSequence(LoadWhenScreenIsFull(Scenes::activeIndex()));
    HideBanners();
}

void KX_GamePlayHandler::ShowLoadingScreen() {
    if (SceneObject* loadings = CanvasForLoadings.get()) loadings->setActive(true);
    if (SceneObject* screen = LoadingScreenNew.get()) screen->setActive(true);
}

// Needs a loading screen whose third child carries an Image, and something else that drives its
// fill; this sequence only watches it.
Sequence KX_GamePlayHandler::LoadWhenScreenIsFull(int buildIndex) {
    // Real-time polls: the game is usually frozen behind the results by now.
    for (;;) {
        Image* progress = nullptr;
        SceneObject* screen = LoadingScreenNew.get();
        // Child index 2 requires at least three children. The image is looked up afresh on every
        // pass, so the screen may appear or change while waiting.
        if (screen && screen->childCount() > 2) progress = screen->child(2)->getComponent<Image>();
        // The fill has to be exactly 1; at 0.99 the polling goes on.
        if (progress && progress->fillAmount() == 1.0f) {
            Scenes::load(buildIndex);
            log("IEnumerator if");
            co_return;
        }
        log("IEnumerator else");
        // Even a wait of zero seconds hands control back; without it the loop would block the game
        // and the fill could not advance.
        co_await WaitRealSeconds{0};
    }
}

// Covers both banner sizes, whichever of them is showing, and does nothing without an ad hub.
void KX_GamePlayHandler::HideBanners() {
    if (AdHub* ads = AdHub::Instance()) {
        ads->bannerView.Hide();
        ads->bannerViewMedium.Hide();
    }
}
