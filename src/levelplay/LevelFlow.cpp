#include "levelplay/LevelFlow.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "ads/AdHub.h"
#include "kit/PlayerCarCatalogue.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/ReplayActions.h"
#include "kit/HighwaySettings.h"
#include "kit/LevelRules.h"
#include "kit/MainMenuEntry.h"
#include "shell/ChallengeCode.h"
#include "shell/Soundtrack.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "shell/SoundSetting.h"
#include "vehicle/Vehicles.h"
#include "vehicle/CarController.h"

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

LevelFlow* LevelFlow::instance() {
    if (!instance_.get()) instance_ = Ref<LevelFlow>(findObjectOfType<LevelFlow>());
    return instance_.get().get();
}

void LevelFlow::describe(Fields& f) {
    f("gameplayCanvas", gameplayCanvas);
    f("CanvasForLoadings", canvasForLoadings);
    f("LoadingScreenNew", loadingScreen);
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
    t.on<&LevelFlow::togglePause>("Paused");
    t.on<&LevelFlow::openMainMenu>("MainMenu");
    t.on<&LevelFlow::nextMission>("NextMission");
    t.on<&LevelFlow::restartGame>("RestartGame");
}

// ---- Level start ----------------------------------------------------------------------

void LevelFlow::onCreate() {
    run_ = getComponent<kit::RunState>();
    if (!run_) run_ = object().addComponent<kit::RunState>();
    Time::setTimeScale(1);
    AudioListener::setVolume(0);
    shell::SoundSetting::applyToListener();

    const kit::HighwaySettings* settings = kit::HighwaySettings::instance();
    if (settings) gameplaySoundtrack = shell::Soundtrack::start(object(), "GamePlay Soundtrack", settings->gameplayClips, kSoundtrackVolume);

    // A level decides the mode, whatever the menu stored before. Scenes outside the level
    // list (test tracks, tools) keep the mode they set.
    const kit::LevelRules& rules = kit::activeLevelRules();
    const bool isLevel = rules.isLevel;
    if (isLevel) Prefs::setInt("SelectedModeIndex", static_cast<int>(rules.mode));
    selectedCarIndex = Prefs::getInt("SelectedPlayerCarIndex");
    selectedModeIndex = Prefs::getInt("SelectedModeIndex");
    totalPlayedCount = Prefs::getInt("TotalPlayedCount");
    if (isLevel && selectedModeIndex >= 0 && selectedModeIndex <= 3) run_->mode = static_cast<Mode>(selectedModeIndex);
    // A level that started from a seed of its own (from the menu, restarted, the next level)
    // can be driven again from its code; a scene that went on with the random source as the
    // one before left it has none.
    const std::optional<uint64_t> seed = Scenes::startSeed();
    ReplayActions::challengeCode =
        isLevel && seed ? shell::Challenge{Scenes::activeIndex(), *seed, shell::Challenge::buildTag()}.code() : std::string();
}

void LevelFlow::onEnable() {
    spawnedSubscription_ = PlayerHandler::playerSpawned.subscribe([this](PlayerHandler* p) { onPlayerSpawned(p); });
    diedSubscription_ = PlayerHandler::playerDied.subscribe([this](PlayerHandler* p) { onPlayerDied(p); });
    loadedSubscription_ = Scenes::loaded().subscribe([this](int index) { onSceneLoaded(index); });
}

void LevelFlow::onDisable() {
    PlayerHandler::playerSpawned.unsubscribe(spawnedSubscription_);
    PlayerHandler::playerDied.unsubscribe(diedSubscription_);
    Scenes::loaded().unsubscribe(loadedSubscription_);
}

void LevelFlow::onFirstFrame() {
    if (ads::AdHub* ads = ads::AdHub::instance()) ads->bannerView.hide();
    if (SceneObject* loadings = canvasForLoadings.get()) loadings->setActive(false);
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(true);
    if (SceneObject* screen = loadingScreen.get()) screen->setActive(false);

    spawnPlayer();
    SceneObject* car = player.get();
    startSequence(startHold(car ? car->getComponent<vehicle::CarController>() : nullptr));
}

void LevelFlow::stopForFault(const std::string& why) {
    log(why);
    kit::RunState::cannotGoOn = why;
    Engine::get().quit();
}

void LevelFlow::spawnPlayer() {
    const kit::PlayerCarCatalogue* catalogue = kit::PlayerCarCatalogue::instance();
    TemplateRef vehicle;
    if (!catalogue) {
        stopForFault("KX_GamePlayHandler: no car catalogue; the level cannot start without a player car");
        return;
    }
    if (run_->mode == Mode::Bomb) {
        vehicle = catalogue->bombModeCar;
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
    if (!car) {
        stopForFault("KX_GamePlayHandler: the player car " + vehicle.path +
                     " could not be made; the level cannot start without it");
        return;
    }
    player = &car->object();
    // The car starts straight along the road whatever way the marker faces, already rolling.
    car->transform().setPositionAndRotation(at, Quat::identity());
    PhysicsBody* body = car->rigid.get();
    if (!body) body = car->getComponent<PhysicsBody>();
    if (body) body->setVelocity(Vec3(0, 0, minimumSpeed / 1.75));
    if (const auto light = run_->lighting; light == kit::RunState::Lighting::Night || light == kit::RunState::Lighting::Rainy) car->lowBeamHeadLightsOn = true;
}

Sequence LevelFlow::startHold(Ref<vehicle::CarController> car) {
    // The hold's last seconds are counted down on the HUD, if it has the text for it.
    Ref<SceneObject> countdown = find("StartCountdown");
    auto show = [&countdown](const char* text) {
        SceneObject* o = countdown.get();
        if (!o) return;
        if (Text* t = o->getComponent<Text>()) t->text = text;
    };
    co_await WaitSeconds{kStartHold - kCountdown};
    for (const char* n : {"3", "2", "1"}) {
        show(n);
        co_await WaitSeconds{1};
    }
    show("GO!");
    vehicle::Vehicles::setControl(car.get(), true);
    run_->gameStarted = true;
    co_await WaitSeconds{kGoShown};
    show("");
}

void LevelFlow::onPlayerSpawned(PlayerHandler* handler) {
    run_->gameStarted = false;
    vehicle::CarController* car = handler ? handler->carController.get() : nullptr;
    vehicle::Vehicles::setControl(car, false);
    startSequence(startHold(car));
}

void LevelFlow::onFrame() {
    if (AudioListener::volume() < 1 && !paused && Time::timeSinceLevelLoad() > kSilentStart)
        AudioListener::setVolume(1);
}

void LevelFlow::onSceneLoaded(int) {
    Time::setTimeScale(1);
    shell::SoundSetting::applyToListener();
}

// ---- End of a lost run ---------------------------------------------------------------------

void LevelFlow::onPlayerDied(PlayerHandler* handler) { startSequence(gameOverSequence(handler)); }

Sequence LevelFlow::gameOverSequence(Ref<PlayerHandler> handler) {
    if (Canvas* hud = gameplayCanvas.get()) hud->setEnabled(false);
    // Real time: the revive offer may already have frozen the game.
    co_await WaitRealSeconds{kGameOverDelay};
    gamePaused();
    // The menu shows this as the mode's best score, so a lower run leaves it alone.
    if (PlayerHandler* p = handler.get()) {
        const int score = static_cast<int>(std::clamp(p->score, 0.0, double(INT_MAX)));
        const char* key = bestScoreKey(run_->mode);
        if (!Prefs::hasKey(key) || score > Prefs::getInt(key)) Prefs::setInt(key, score);
    }
    // A counter that has reached the top of its 32-bit key stays there instead of wrapping.
    if (totalPlayedCount < INT_MAX) totalPlayedCount += 1;
    Prefs::setInt("TotalPlayedCount", totalPlayedCount);
}

// ---- Pause ------------------------------------------------------------------------------

void LevelFlow::togglePause() {
    paused = !paused;
    if (paused) {
        if (ads::AdHub* ads = ads::AdHub::instance()) ads->showPauseAd();
        setHudChildrenActive(false);
        gamePaused();
    } else {
        hideBanners();
        setHudChildrenActive(true);
        gameResumed();
    }
}

void LevelFlow::setHudChildrenActive(bool active) {
    SceneObject* hud = find("KX_GameplayCanvas");
    if (!hud) return;
    const int n = std::min(kPausedHudChildren, hud->childCount());
    for (int i = 0; i < n; ++i) hud->child(i)->setActive(active);
}

// ---- Leaving the level ---------------------------------------------------------------------

void LevelFlow::openMainMenu() {
    kit::MainMenuEntry::panelSelection = 1;
    Scenes::load(kit::kMainMenuScene);
    hideBanners();
}

void LevelFlow::nextMission() {
    showLoadingScreen();
    // After the last level built so far there is nothing to load: the menu follows instead.
    int next = Scenes::activeIndex() + 1;
    if (!Scenes::exists(next)) {
        logLine("Level ", next, " is not in the game; the main menu follows level ", next - 1);
        kit::MainMenuEntry::panelSelection = 1;
        next = kit::kMainMenuScene;
    }
    startSequence(loadWhenScreenIsFull(next));
    hideBanners();
}

void LevelFlow::restartGame() {
    showLoadingScreen();
    startSequence(loadWhenScreenIsFull(Scenes::activeIndex()));
    hideBanners();
}

void LevelFlow::showLoadingScreen() {
    if (SceneObject* loadings = canvasForLoadings.get()) loadings->setActive(true);
    if (SceneObject* screen = loadingScreen.get()) screen->setActive(true);
}

Sequence LevelFlow::loadWhenScreenIsFull(int buildIndex) {
    // Real-time polls: the game is usually frozen behind the results by now.
    for (;;) {
        Image* progress = nullptr;
        SceneObject* screen = loadingScreen.get();
        if (screen && screen->childCount() > 2) progress = screen->child(2)->getComponent<Image>();
        if (progress && progress->fillAmount() == 1.0f) {
            // A level starts from a fresh seed of its own, so the new run has its own code.
            if (buildIndex == kit::kMainMenuScene) Scenes::load(buildIndex);
            else Scenes::load(buildIndex, shell::Challenge::freshSeed());
            log("IEnumerator if");
            co_return;
        }
        log("IEnumerator else");
        co_await WaitRealSeconds{0};
    }
}

void LevelFlow::hideBanners() {
    if (ads::AdHub* ads = ads::AdHub::instance()) {
        ads->bannerView.hide();
        ads->bannerViewMedium.hide();
    }
}

}  // namespace levelplay
