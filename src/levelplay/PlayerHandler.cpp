/*
 * Carries the player's car through one run. Each frame it measures speed, distance, score and the
 * timers of the mode; each physics step it lets the pass detector look for passed cars and, where
 * the level has a health bar, checks that it is not empty. Both wait for the run to start and for
 * the "Player" tag, and both stop once gameOver is set by loseRun or completeMission. Triggers and
 * contacts are handed to the mission rules.
 */
#include "levelplay/PlayerHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "levelplay/LevelFlow.h"
#include "kit/HighwaySettings.h"
#include "kit/LevelRules.h"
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

// Built on the first call and kept until the program ends, so kit_ may point at it for good.
const kit::HighwaySettings& defaultKit() {
    static const kit::HighwaySettings defaults;
    return defaults;
}

/// Below this the car counts as stopped, km/h.
constexpr double kStoppedSpeed = 5;
/// Farther than this from the centre line or above the road the car counts as lost, m.
constexpr double kRoadLimit = 10;
/// Where and how fast a recovered car goes on: ahead along the centre line, m and m/s.
constexpr double kRecoveryAhead = 10;
// Must stay below kRoadLimit, or the recovered car would count as lost again in the next frame.
constexpr double kRecoveryHeight = 2;
// 20 m/s is 72 km/h, well above kStoppedSpeed, so the push itself does not look like a stopped
// car.
constexpr double kRecoverySpeed = 20;

/// A number as the health bar's label shows it: "100", "37.5".
std::string percentText(double value) {
    // %g prints at most six significant digits, so even a value like -1.23457e+308 fits the buffer
    // with its percent sign.
    char text[32];
    std::snprintf(text, sizeof text, "%g%%", value);
    return text;
}

}  // namespace

// ---- Properties and fields ------------------------------------------------------------------

bool PlayerHandler::gameStarted() const {
    // Without a RunState the run counts as not started, which keeps onFrame from measuring and
    // onPhysicsStep from running its checks.
    const kit::RunState* run = kit::RunState::instance();
    return run && run->gameStarted;
}

// Reads kit_, which onCreate sets before anything else, so it is meant for calls after that.
int PlayerHandler::minimumSpeedForGainScore() const { return kit_->minimumSpeedForGainScore; }
int PlayerHandler::minimumSpeedForHighSpeed() const { return kit_->minimumSpeedForHighSpeed; }

void PlayerHandler::describe(Fields& f) {
    f("carController", carController);
    f("roadPooling", roadPool);
    f("rigid", rigid);
    f("HealthSlider", healthBar);
    f("gameOver", gameOver);
    f("score", score);
    f("timeLeft", timeLeft);
    f("combo", combo);
    f("maxCombo", maxCombo);
    f("speed", speed);
    f("distance", distance);
    f("highSpeedCurrent", highSpeedCurrent);
    f("highSpeedTotal", highSpeedTotal);
    // The spelling of the key differs from the member's; correcting it here would change the name
    // the field is looked up by.
    f("opposideDirectionCurrent", oppositeDirectionCurrent);
    f("opposideDirectionTotal", oppositeDirectionTotal);
    f("previousPosition", previousPosition);
    f("currentTrafficCarNameLeft", currentTrafficCarNameLeft);
    f("currentTrafficCarNameRight", currentTrafficCarNameRight);
    f("nearMisses", nearMisses);
    f("comboTime", comboTime);
    f("bombTriggered", bombTriggered);
    f("bombHealth", bombHealth);
    f("RoughTruck", rescueTruck);
}

// ---- Life cycle ------------------------------------------------------------------------------

void PlayerHandler::onCreate() {
    kit_ = kit::HighwaySettings::instance();
    if (!kit_) kit_ = &defaultKit();
    // The garage shows the same templates without a driving HUD: there the car stays passive.
    if (!findObjectOfType<DrivingHud>()) {
        // kit_ is set by now, so the speed limits can still be read, but the car, road pool and
        // body are left unset.
        setEnabled(false);
        return;
    }
    carController = getComponentInParent<vehicle::CarController>();
    roadPool = findObjectOfType<road::RoadPool>();
    rigid = getComponent<PhysicsBody>();
    // Room for any traffic car's name, so remembering one never allocates while driving.
    currentTrafficCarNameLeft.reserve(64);
    currentTrafficCarNameRight.reserve(64);
}

void PlayerHandler::onEnable() {
    if (!compareTag("Player")) return;
    // Announced before the engine is started. A car whose engine already runs does not get a
    // second start sequence.
    playerSpawned(this);
    vehicle::CarController* car = carController.get();
    if (car && !car->engineRunning) car->startSequence(car->startEngineDelayed());
}

void PlayerHandler::onFirstFrame() {
    // This counter belongs to the class, not to one car, so without the reset the last run's near
    // misses would count in this one.
    nearMissesForAchievements = 0;
    stuntsForAchievements = 0;
    stuntCount = 0;
    crashedOnce = false;
    carCrashed = false;
    // freezeGame or a pause may have left the time scale at 0, and the new run would then stand
    // still.
    Time::setTimeScale(1);
    if (vehicle::CarController* car = carController.get()) car->tuning.useDamage = false;

    const kit::LevelRules& rules = kit::activeLevelRules();
    // A limit of 0 means the level sets none, and timeLeft keeps the value it had.
    if (rules.timeLimit > 0) timeLeft = rules.timeLimit;
    if (rules.isLevel) Prefs::setInt("SelectedModeIndex", static_cast<int>(rules.mode));

    healthBar = find("HealthSlider");
    if (SceneObject* bar = healthBar.get()) {
        if (!rules.hasHealthBar) {
            bar->setActive(false);
        } else if (bar->childCount() > 4) {
            // child(4) is the fifth child, hence the test for more than four. The label is written
            // here once, from the slider's value at the start.
            const Slider* slider = bar->getComponent<Slider>();
            if (Text* label = bar->child(4)->getComponent<Text>(); label && slider)
                label->text = percentText(slider->value());
        }
    }
}

void PlayerHandler::onFrame() {
    // Stands before the test for a started run, so the police can end the run even then. loseRun
    // sets gameOver, so this happens once and the line below ends the frame.
    if (kit::RunState::policeStoppedPlayer && kit::activeLevelRules().policeChase && !gameOver && compareTag("Player")) {
        // Set before loseRun, which announces the death at once.
        reasonOfGameOver = "Police chased your car";
        hideObject("KX_MissionComp Canvas");
        loseRun();
    }
    if (gameOver || !gameStarted() || !compareTag("Player")) return;
    measure(Time::deltaTime());
}

// Speed is read first because the score, the streaks, the bomb and the recovery all use it. A loss
// part way through does not return: the rest of the frame is still measured.
void PlayerHandler::measure(double dt) {
    const vehicle::CarController* car = carController.get();
    speed = car ? car->state.speed : 0;

    const Vec3 position = transform().position();
    // Adds up the steps of each frame, so it is the path driven and not the distance from the
    // start, in km: a step of 0.4 m adds 0.0004.
    distance += (position - previousPosition).length() / 1000;
    previousPosition = position;

    // Scaled by dt so that the score does not depend on the frame rate: 100 km/h over a frame of
    // 0.02 s adds 2 times kScoreRate.
    if (speed >= minimumSpeedForGainScore()) score += speed * dt * kScoreRate;

    const double overspeed = minimumSpeedForHighSpeed();
    if (speed >= overspeed) {
        // The current time is one unbroken stretch and falls to 0 in the first slower frame; the
        // total keeps growing over the run.
        highSpeedCurrent += dt;
        highSpeedTotal += dt;
    } else {
        highSpeedCurrent = 0;
    }

    const kit::RunState* run = kit::RunState::instance();
    const Mode mode = run ? run->mode : Mode::OneWay;
    // The oncoming carriageway is the half of the road at x <= 0.
    if (speed >= overspeed * 0.5 && position.x <= 0 && mode == Mode::TwoWay) {
        // Half the high-speed limit is enough here: with a limit of 100 the time counts from 50
        // km/h.
        oppositeDirectionCurrent += dt;
        oppositeDirectionTotal += dt;
    } else {
        oppositeDirectionCurrent = 0;
    }

    if (mode == Mode::TimeAttack) {
        timeLeft -= dt;
        // Exactly 0 still plays on. Below it the clock is set back to 0, so no negative time is
        // left to show, and gameOver keeps later frames out.
        if (timeLeft < 0) {
            timeLeft = 0;
            reasonOfGameOver = " Time Over";
            loseRun();
        }
    }

    // The pass detector sets this to 0 at each pass, so it holds the time since the last one. Once
    // it reaches kComboTimeout the chain is broken, while maxCombo keeps the best.
    comboTime += dt;
    if (mode == Mode::Bomb) updateBomb(dt);
    if (comboTime >= kComboTimeout) combo = 0;
    // Comes after the bomb: an explosion makes the body kinematic, and recoverToRoad leaves such a
    // body where it is.
    recoverToRoad();
}

// Health drains at 10 a second at or below kBombSpeed and refills at 5 a second above it, so a
// full 100 lasts 10 s and each slow second takes two fast ones to win back. Until the bomb is
// armed, slow driving costs nothing.
void PlayerHandler::updateBomb(double dt) {
    if (speed > kBombSpeed) {
        // The first fast frame only arms it.
        if (!bombTriggered) bombTriggered = true;
        else bombHealth += 5 * dt;
    } else if (bombTriggered) {
        bombHealth -= 10 * dt;
    }
    // Clamped before the test, so fast driving cannot store up more than 100 and an empty bomb
    // stands at exactly 0.
    bombHealth = mathf::clamp(bombHealth, 0, 100);
    if (bombHealth > 0) return;

    if (!kit_->explosionEffect.empty())
        instantiate(kit_->explosionEffect, transform().position(), transform().rotation());
    // Forces and collisions no longer move a kinematic body, so they cannot push the wreck about.
    if (PhysicsBody* body = rigid.get()) body->isKinematic = true;
    loseRun();
}

void PlayerHandler::onPhysicsStep() {
    if (!compareTag("Player") || gameOver || !gameStarted()) return;
    const kit::LevelRules& rules = kit::activeLevelRules();
    // The knockout race has its own pass rule.
    if (rules.passRule != kit::LevelRules::PassRule::Knockout) passDetector_.checkNearMisses();
    else passDetector_.checkOvertakes();
    // Comes after the pass rule, so a pass completed in the same step is still paid before an
    // empty bar ends the run.
    if (rules.hasHealthBar) watchHealth();
}

void PlayerHandler::watchHealth() {
    // Every physics step: the bar found by name is kept while it stays shown.
    SceneObject* bar = healthBar.get();
    // Looked up again only when the kept bar is gone, hidden or renamed, which spares a search by
    // name in each step.
    if (!bar || !bar->activeInHierarchy() || bar->name() != "HealthSlider") healthBar = bar = find("HealthSlider");
    const Slider* slider = bar ? bar->getComponent<Slider>() : nullptr;
    // A missing bar or slider is not an empty one: the run goes on.
    if (!slider || slider->value() > 0) return;
    reasonOfGameOver = "Car Health is Empty. You Loose the Race";
    hideObject("KX_MissionComp Canvas");
    loseRun();
    log("Car Health is Empty Mission Failed");
}

// A kinematic body is left alone, and without a road pool nothing is recovered.
void PlayerHandler::recoverToRoad() {
    if (!compareTag("Player") || !roadPool) return;
    PhysicsBody* body = rigid.get();
    if (!body || body->isKinematic) return;
    if (const kit::RunState* run = kit::RunState::instance(); run && !run->gameStarted) return;

    const Vec3 p = transform().position();
    // The limits themselves still count as on the road. A car at x = 10.5, z = 300 is put back at
    // x = 0, y = 2, z = 310, whatever its speed.
    if (speed >= kStoppedSpeed && std::fabs(p.x) <= kRoadLimit && std::fabs(p.y) <= kRoadLimit) return;
    // A running car cannot stand still or wander off: it goes on along the centre line.
    transform().setPositionAndRotation(Vec3(0, kRecoveryHeight, p.z + kRecoveryAhead), Quat::identity());
    // Spin and velocity are overwritten as well, or the car could carry on with the motion that
    // took it off the road. The push runs along +z, the direction it was moved ahead.
    body->setAngularVelocity(Vec3{});
    body->setVelocity(Vec3(0, 0, kRecoverySpeed));
}

// ---- Triggers, contacts and scheduled calls -------------------------------------------------------

void PlayerHandler::onTriggerEnter(Collider& other) { missionRules_.triggerEntered(other); }

void PlayerHandler::onContactEnter(const Contact& contact) { missionRules_.contactEntered(contact); }

void PlayerHandler::leaveTruck() { missionRules_.leaveTruck(); }

void PlayerHandler::hideHealthPopup() { missionRules_.hideHealthPopup(); }

void PlayerHandler::declineRevive() { missionRules_.declineRevive(); }

void PlayerHandler::addCurrency(int amount) {
    // Added in 64 bits and then clamped, because an int sum could overflow: 2147483000 + 1000 is
    // stored as 2147483647.
    const long long sum = static_cast<long long>(Prefs::getInt("Currency")) + amount;
    Prefs::setInt("Currency", static_cast<int32_t>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

// ---- End of the run ----------------------------------------------------------------------------

void PlayerHandler::loseRun() {
    // Announced before gameOver is set, so code that runs from this call still reads it as false.
    playerDied(this);
    pushHudOffScreen();
    gameOver = true;
    if (vehicle::CarController* car = carController.get()) {
        car->canControl = false;
        car->engineRunning = false;
    }
}

void PlayerHandler::completeMission() {
    missionCompleted(this);
    gameOver = true;
    if (vehicle::CarController* car = carController.get()) {
        car->canControl = false;
        car->engineRunning = false;
    }
    pushHudOffScreen();
    // The keys depend on the active scene, so they must be asked for while the level is still the
    // active one.
    for (const std::string& key : MissionRules::completionKeys(Scenes::activeIndex())) Prefs::setInt(key, 1);
    // The level moves on for one more second, with gameOver already stopping the measuring and the
    // pass checks.
    invoke(&PlayerHandler::freezeGame, 1.0);
}

// PauseMenu takes a time scale of 0 as a frozen game, so losing focus after this does not toggle
// the pause.
void PlayerHandler::freezeGame() {
    Time::setTimeScale(0);
    AudioListener::setPause(true);
}

void PlayerHandler::pushHudOffScreen() {
    // A one-by-one reference resolution blows every HUD element off the screen.
    SceneObject* hud = find("KX_GameplayCanvas");
    if (CanvasScaler* scaler = hud ? hud->getComponent<CanvasScaler>() : nullptr) scaler->referenceResolution = {1, 1};
}

// A name that is not found is passed over, so callers need not check that the level has the
// object.
void PlayerHandler::hideObject(const char* name) {
    if (SceneObject* o = find(name)) o->setActive(false);
}

}  // namespace levelplay
