#include "levelplay/LevelFlow.h"

#include <algorithm>
#include <climits>

#include "ads/AdHub.h"
#include "kit/PlayerCarCatalogue.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "kit/MainMenuEntry.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "shell/SoundSetting.h"
#include "vehicle/Vehicles.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"

namespace levelplay {
using namespace engine;

namespace {

const char* bestScoreKey(LevelFlow::Mode mode) {
    switch (mode) {
        case LevelFlow::Mode::TwoWay: return "bestScoreTwoWay";
        case LevelFlow::Mode::TimeAttack: return "bestScoreTimeAttack";
        case LevelFlow::Mode::Bomb: return "bestScoreBomb";
        case LevelFlow::Mode::OneWay: break;
    }
    return "bestScoreOneWay";
}

constexpr double kSoundtrackVolume = 0.35;
/// The listener stays silent this long after the level loads, so the spawn makes no noise (s).
constexpr double kSilentStart = 0.5;

}  // namespace

LevelFlow* LevelFlow::Instance() {
    if (!_instance.get()) _instance = Ref<LevelFlow>(findObjectOfType<LevelFlow>());
    return _instance.get().get();
}

int LevelFlow::ModeIndexOfLevel(int level) {
    switch (level) {
        case 1:
        case 3:
        case 9: return static_cast<int>(Mode::TimeAttack);
        case 12: return static_cast<int>(Mode::TwoWay);
        default: return static_cast<int>(Mode::OneWay);
    }
}

void LevelFlow::describe(Fields& f) {
    f("gameplayCanvas", gameplayCanvas);
    f("CanvasForLoadings", CanvasForLoadings);
    f("LoadingScreenNew", LoadingScreenNew);
    f("spawnLocation", spawnLocation);
    f("player", player);
    f("selectedCarIndex", selectedCarIndex);
    f("selectedModeIndex", selectedModeIndex);
    f("minimumSpeed", minimumSpeed);
    f("paused", paused);
    f("totalPlayedCount", totalPlayedCount);
    f("gameplaySoundtrack", gameplaySoundtrack);
}

void LevelFlow::messages(MessageTable<LevelFlow>& t) {
    t.on<&LevelFlow::Paused>("Paused");
    t.on<&LevelFlow::MainMenu>("MainMenu");
    t.on<&LevelFlow::NextMission>("NextMission");
    t.on<&LevelFlow::RestartGame>("RestartGame");
}

// ---- Level start ----------------------------------------------------------------------

void LevelFlow::onCreate() {
    run_ = getComponent<kit::RunState>();
    if (!run_) run_ = object().addComponent<kit::RunState>();
    Time::setTimeScale(1);
    AudioListener::setVolume(0);
    shell::SoundSetting::applyToListener();

    const kit::HighwaySettings* settings = kit::HighwaySettings::Instance();
    if (settings && !settings->gameplayClips.empty()) {
        const auto& clips = settings->gameplayClips;
        const auto& clip = clips[Random::range(0, static_cast<int>(clips.size()))];
        AudioSource* music = vehicle::CarAudioSources::newAudioSource(object(), "GamePlay Soundtrack", 0, 0,
                                                                   kSoundtrackVolume, clip, true, true, false);
        if (music) {
            music->ignoreListenerPause = true;
            music->ignoreListenerVolume = true;
        }
        gameplaySoundtrack = music;
    }

    // A level decides the mode, whatever the menu stored before. Scenes outside the level
    // list (test tracks, tools) keep the mode they set.
    const bool isLevel = IsLevel(Scenes::activeIndex());
    if (isLevel) Prefs::setInt("SelectedModeIndex", ModeIndexOfLevel(Scenes::activeIndex()));
    selectedCarIndex = Prefs::getInt("SelectedPlayerCarIndex");
    selectedModeIndex = Prefs::getInt("SelectedModeIndex");
    totalPlayedCount = Prefs::getInt("TotalPlayedCount");
    if (isLevel && selectedModeIndex >= 0 && selectedModeIndex <= 3) run_->mode = static_cast<Mode>(selectedModeIndex);
}

void LevelFlow::onEnable() {
    spawnedSubscription_ = PlayerHandler::OnPlayerSpawned.subscribe([this](PlayerHandler* p) { OnPlayerSpawned(p); });
    diedSubscription_ = PlayerHandler::OnPlayerDied.subscribe([this](PlayerHandler* p) { OnPlayerDied(p); });
    loadedSubscription_ = Scenes::loaded().subscribe([this](int index) { OnSceneLoaded(index); });
}

void LevelFlow::onDisable() {
    PlayerHandler::OnPlayerSpawned.unsubscribe(spawnedSubscription_);
    PlayerHandler::OnPlayerDied.unsubscribe(diedSubscription_);
    Scenes::loaded().unsubscribe(loadedSubscription_);
}

void LevelFlow::onFirstFrame() {
    if (ads::AdHub* ads = ads::AdHub::Instance()) ads->bannerView.Hide();
    if (SceneObject* loadings = CanvasForLoadings.get()) loadings->setActive(false);
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(true);
    if (SceneObject* screen = LoadingScreenNew.get()) screen->setActive(false);

    SpawnPlayer();
    SceneObject* car = player.get();
    startSequence(StartHold(car ? car->getComponent<vehicle::CarController>() : nullptr));
}

void LevelFlow::SpawnPlayer() {
    const kit::PlayerCarCatalogue* catalogue = kit::PlayerCarCatalogue::Instance();
    TemplateRef vehicle;
    if (!catalogue) {
        log("KX_GamePlayHandler: no car catalogue; the level starts without a player car");
        return;
    }
    if (run_->mode == Mode::Bomb) {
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
    vehicle::CarController* car = vehicle::Vehicles::spawn(vehicle, at, spawn->transform().rotation(), true, false, true);
    if (!car) return;
    player = &car->object();
    // The car starts straight along the road whatever way the marker faces, already rolling.
    car->transform().setPositionAndRotation(at, Quat::identity());
    PhysicsBody* body = car->rigid.get();
    if (!body) body = car->getComponent<PhysicsBody>();
    if (body) body->setVelocity(Vec3(0, 0, minimumSpeed / 1.75));
    if (const auto light = run_->dayOrNight; light == kit::RunState::Lighting::Night || light == kit::RunState::Lighting::Rainy) car->lowBeamHeadLightsOn = true;
}

Sequence LevelFlow::StartHold(Ref<vehicle::CarController> car) {
    co_await WaitSeconds{kStartHold};
    vehicle::Vehicles::setControl(car.get(), true);
    run_->gameStarted = true;
}

void LevelFlow::OnPlayerSpawned(PlayerHandler* handler) {
    run_->gameStarted = false;
    vehicle::CarController* car = handler ? handler->carController.get() : nullptr;
    vehicle::Vehicles::setControl(car, false);
    startSequence(StartHold(car));
}

void LevelFlow::onFrame() {
    if (AudioListener::volume() < 1 && !paused && Time::timeSinceLevelLoad() > kSilentStart)
        AudioListener::setVolume(1);
}

void LevelFlow::OnSceneLoaded(int) {
    Time::setTimeScale(1);
    shell::SoundSetting::applyToListener();
}

// ---- End of a lost run ---------------------------------------------------------------------

void LevelFlow::OnPlayerDied(PlayerHandler* handler) { startSequence(GameOverSequence(handler)); }

Sequence LevelFlow::GameOverSequence(Ref<PlayerHandler> handler) {
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(false);
    // Real time: the revive offer may already have frozen the game.
    co_await WaitRealSeconds{kGameOverDelay};
    OnPaused();
    // The last run's score, whether it beat the stored one or not.
    if (PlayerHandler* p = handler.get())
        Prefs::setInt(bestScoreKey(run_->mode), static_cast<int>(std::clamp(p->score, 0.0, double(INT_MAX))));
    totalPlayedCount += 1;
    Prefs::setInt("TotalPlayedCount", totalPlayedCount);
}

// ---- Pause ------------------------------------------------------------------------------

void LevelFlow::Paused() {
    paused = !paused;
    if (paused) {
        if (ads::AdHub* ads = ads::AdHub::Instance()) ads->__GamePausedFailedCompleted();
        SetHudChildrenActive(false);
        OnPaused();
    } else {
        HideBanners();
        SetHudChildrenActive(true);
        OnResumed();
    }
}

void LevelFlow::SetHudChildrenActive(bool active) {
    SceneObject* hud = find("KX_GameplayCanvas");
    if (!hud) return;
    const int n = std::min(kPausedHudChildren, hud->childCount());
    for (int i = 0; i < n; ++i) hud->child(i)->setActive(active);
}

// ---- Leaving the level ---------------------------------------------------------------------

void LevelFlow::MainMenu() {
    kit::MainMenuEntry::panelSelection = 1;
    Scenes::load(0);
    HideBanners();
}

void LevelFlow::NextMission() {
    ShowLoadingScreen();
    // After the last level built so far there is nothing to load: the menu follows instead.
    int next = Scenes::activeIndex() + 1;
    if (!Scenes::exists(next)) {
        logLine("Level ", next, " is not in the game; the main menu follows level ", next - 1);
        kit::MainMenuEntry::panelSelection = 1;
        next = 0;
    }
    startSequence(LoadWhenScreenIsFull(next));
    HideBanners();
}

void LevelFlow::RestartGame() {
    ShowLoadingScreen();
    startSequence(LoadWhenScreenIsFull(Scenes::activeIndex()));
    HideBanners();
}

void LevelFlow::ShowLoadingScreen() {
    if (SceneObject* loadings = CanvasForLoadings.get()) loadings->setActive(true);
    if (SceneObject* screen = LoadingScreenNew.get()) screen->setActive(true);
}

Sequence LevelFlow::LoadWhenScreenIsFull(int buildIndex) {
    // Real-time polls: the game is usually frozen behind the results by now.
    for (;;) {
        Image* progress = nullptr;
        SceneObject* screen = LoadingScreenNew.get();
        if (screen && screen->childCount() > 2) progress = screen->child(2)->getComponent<Image>();
        if (progress && progress->fillAmount() == 1.0f) {
            Scenes::load(buildIndex);
            log("IEnumerator if");
            co_return;
        }
        log("IEnumerator else");
        co_await WaitRealSeconds{0};
    }
}

void LevelFlow::HideBanners() {
    if (ads::AdHub* ads = ads::AdHub::Instance()) {
        ads->bannerView.Hide();
        ads->bannerViewMedium.Hide();
    }
}

}  // namespace levelplay
