// Life cycle, the per-frame measuring, the bomb, the health watch and the end of a run.

#include "levelplay/PlayerHandler.h"

#include <cstdio>

#include "levelplay/LevelFlow.h"
#include "kit/HighwaySettings.h"
#include "kit/RunState.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"
#include "levelplay/DrivingHud.h"

namespace levelplay {
using namespace engine;
using Mode = LevelFlow::Mode;

namespace {

const kit::HighwaySettings& defaultKit() {
    static const kit::HighwaySettings defaults;
    return defaults;
}

bool isHealthLevel(int level) { return level == 5 || level == 6 || level == 9; }

/// A number as the health bar's label shows it: "100", "37.5".
std::string percentText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g%%", value);
    return text;
}

}  // namespace

// ---- Properties and tables -----------------------------------------------------------------

bool PlayerHandler::gameStarted() const {
    const kit::RunState* run = kit::RunState::instance();
    return run && run->gameStarted;
}

int PlayerHandler::minimumSpeedForGainScore() const { return kit_->_minimumSpeedForGainScore; }
int PlayerHandler::minimumSpeedForHighSpeed() const { return kit_->_minimumSpeedForHighSpeed; }

int PlayerHandler::NearMissReward(int level) {
    switch (level) {
        case 1: return 100;
        case 5:
        case 6:
        case 9:
        case 10:
        case 12: return 200;
        default: return 0;
    }
}

double PlayerHandler::TimeLimit(int level) {
    switch (level) {
        case 1: return 211;
        case 3: return 360;
        case 9: return 480;
        default: return 0;
    }
}

void PlayerHandler::describe(Fields& f) {
    f("carController", carController);
    f("roadPooling", roadPooling);
    f("rigid", rigid);
    f("HealthSlider", HealthSlider);
    f("gameOver", gameOver);
    f("score", score);
    f("timeLeft", timeLeft);
    f("combo", combo);
    f("maxCombo", maxCombo);
    f("speed", speed);
    f("distance", distance);
    f("highSpeedCurrent", highSpeedCurrent);
    f("highSpeedTotal", highSpeedTotal);
    f("opposideDirectionCurrent", oppositeDirectionCurrent);
    f("opposideDirectionTotal", oppositeDirectionTotal);
    f("previousPosition", previousPosition);
    f("currentTrafficCarNameLeft", currentTrafficCarNameLeft);
    f("currentTrafficCarNameRight", currentTrafficCarNameRight);
    f("nearMisses", nearMisses);
    f("comboTime", comboTime);
    f("bombTriggered", bombTriggered);
    f("bombHealth", bombHealth);
    f("RoughTruck", RoughTruck);
}

// ---- Life cycle ------------------------------------------------------------------------------

void PlayerHandler::onCreate() {
    kit_ = kit::HighwaySettings::Instance();
    if (!kit_) kit_ = &defaultKit();
    // The garage shows the same templates without a driving HUD: there the car stays passive.
    if (!findObjectOfType<DrivingHud>()) {
        setEnabled(false);
        return;
    }
    carController = getComponentInParent<vehicle::CarController>();
    roadPooling = findObjectOfType<road::RoadPool>();
    rigid = getComponent<PhysicsBody>();
    // Room for any traffic car's name, so remembering one never allocates while driving.
    currentTrafficCarNameLeft.reserve(64);
    currentTrafficCarNameRight.reserve(64);
}

void PlayerHandler::onEnable() {
    if (!compareTag("Player")) return;
    OnPlayerSpawned(this);
    vehicle::CarController* car = carController.get();
    if (car && !car->engineRunning) car->startSequence(car->startEngineDelayed());
}

void PlayerHandler::onFirstFrame() {
    nearpassforachivements = 0;
    stuntsforachievements = 0;
    stuntcounter = 0;
    crashOneTime = false;
    CarCrash = false;
    Time::setTimeScale(1);
    if (vehicle::CarController* car = carController.get()) car->tuning.useDamage = false;

    const int level = Scenes::activeIndex();
    if (const double limit = TimeLimit(level); limit > 0) timeLeft = limit;
    if (LevelFlow::IsLevel(level)) Prefs::setInt("SelectedModeIndex", LevelFlow::ModeIndexOfLevel(level));

    HealthSlider = find("HealthSlider");
    if (SceneObject* bar = HealthSlider.get()) {
        if (!isHealthLevel(level)) {
            bar->setActive(false);
        } else if (bar->childCount() > 4) {
            const Slider* slider = bar->getComponent<Slider>();
            if (Text* label = bar->child(4)->getComponent<Text>(); label && slider)
                label->text = percentText(slider->value());
        }
    }
}

void PlayerHandler::onFrame() {
    const int level = Scenes::activeIndex();
    if (kit::RunState::policeStoppedPlayer && level == 10 && !gameOver && compareTag("Player")) {
        ReasonOfGameOver = "Police chased your car";
        HideObject("KX_MissionComp Canvas");
        OnGameOver();
    }
    if (gameOver || !gameStarted() || !compareTag("Player")) return;
    Measure(Time::deltaTime());
}

void PlayerHandler::Measure(double dt) {
    const vehicle::CarController* car = carController.get();
    speed = car ? car->state.speed : 0;

    const Vec3 position = transform().position();
    distance += (position - previousPosition).length() / 1000;
    previousPosition = position;

    if (speed >= minimumSpeedForGainScore()) score += speed * dt * kScoreRate;

    const double overspeed = minimumSpeedForHighSpeed();
    if (speed >= overspeed) {
        highSpeedCurrent += dt;
        highSpeedTotal += dt;
    } else {
        highSpeedCurrent = 0;
    }

    const kit::RunState* run = kit::RunState::instance();
    const Mode mode = run ? run->mode : Mode::OneWay;
    // The oncoming carriageway is the half of the road at x <= 0.
    if (speed >= overspeed * 0.5 && position.x <= 0 && mode == Mode::TwoWay) {
        oppositeDirectionCurrent += dt;
        oppositeDirectionTotal += dt;
    } else {
        oppositeDirectionCurrent = 0;
    }

    if (mode == Mode::TimeAttack) {
        timeLeft -= dt;
        if (timeLeft < 0) {
            timeLeft = 0;
            ReasonOfGameOver = " Time Over";
            OnGameOver();
        }
    }

    comboTime += dt;
    if (mode == Mode::Bomb) UpdateBomb(dt);
    if (comboTime >= kComboTimeout) combo = 0;
    CheckStatus();
}

void PlayerHandler::UpdateBomb(double dt) {
    if (speed > kBombSpeed) {
        // The first fast frame only arms it.
        if (!bombTriggered) bombTriggered = true;
        else bombHealth += 5 * dt;
    } else if (bombTriggered) {
        bombHealth -= 10 * dt;
    }
    bombHealth = mathf::clamp(bombHealth, 0, 100);
    if (bombHealth > 0) return;

    if (!kit_->explosionEffect.empty())
        instantiate(kit_->explosionEffect, transform().position(), transform().rotation());
    if (PhysicsBody* body = rigid.get()) body->isKinematic = true;
    OnGameOver();
}

void PlayerHandler::onPhysicsStep() {
    if (!compareTag("Player") || gameOver || !gameStarted()) return;
    const int level = Scenes::activeIndex();
    // Level 4 has its own pass rule, the knockout race.
    if (level != 4) CheckNearMiss();
    else KnockOutRace();
    if (isHealthLevel(level)) WatchHealth();
}

void PlayerHandler::WatchHealth() {
    // Every physics step: the bar found by name is kept while it stays shown.
    SceneObject* bar = HealthSlider.get();
    if (!bar || !bar->activeInHierarchy() || bar->name() != "HealthSlider") HealthSlider = bar = find("HealthSlider");
    const Slider* slider = bar ? bar->getComponent<Slider>() : nullptr;
    if (!slider || slider->value() > 0) return;
    ReasonOfGameOver = "Car Health is Empty. You Loose the Race";
    HideObject("KX_MissionComp Canvas");
    OnGameOver();
    log("Car Health is Empty Mission Failed");
}

// ---- End of the run ----------------------------------------------------------------------------

void PlayerHandler::OnGameOver() {
    OnPlayerDied(this);
    PushHudOffScreen();
    gameOver = true;
    if (vehicle::CarController* car = carController.get()) {
        car->canControl = false;
        car->engineRunning = false;
    }
}

void PlayerHandler::OnMissionComplete() {
    OnPlayerMissionCompleted(this);
    gameOver = true;
    if (vehicle::CarController* car = carController.get()) {
        car->canControl = false;
        car->engineRunning = false;
    }
    PushHudOffScreen();
    for (const std::string& key : CompletionKeys(Scenes::activeIndex())) Prefs::setInt(key, 1);
    invoke(&PlayerHandler::ZeroScale, 1.0);
}

void PlayerHandler::ZeroScale() {
    Time::setTimeScale(0);
    AudioListener::setPause(true);
}

void PlayerHandler::PushHudOffScreen() {
    // A one-by-one reference resolution blows every HUD element off the screen.
    SceneObject* hud = find("KX_GameplayCanvas");
    if (CanvasScaler* scaler = hud ? hud->getComponent<CanvasScaler>() : nullptr) scaler->referenceResolution = {1, 1};
}

void PlayerHandler::HideObject(const char* name) {
    if (SceneObject* o = find(name)) o->setActive(false);
}

}  // namespace levelplay
