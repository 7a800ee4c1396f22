/*
 * Runs the chase as a small state machine. Until wake sets awake, the late frame, contacts and
 * stopEngine do nothing. Each late frame then brings back a car that fell behind, looks for a
 * player if none is held, and moves chaseState from kChasing through kAhead to kCaught. From the
 * catch on, stopPlayer runs every late frame, and the stopEngine it schedules reports the loss
 * through kit::RunState.
 */
#include "levels/PoliceCar.h"

#include <charconv>

#include "kit/RunState.h"
#include "platform/physics.h"
#include "vehicle/AiDriver.h"
#include "vehicle/CarController.h"

namespace levels {
using namespace engine;

void PoliceCar::describe(Fields& f) {
    f("PlayerCar", playerCars);
    f("PlayerCar1", playerCar);
    f("PlayerCar10Ad", playerAtCatch);
    f("activePoliceCar", chaseState);
    f("activescript", awake);
    f("movementSpeed", movementSpeed);
}

// Accepts "TrafficCar7(Clone)" but not "TrafficCar07(Clone)", "TrafficCar14(Clone)" or
// "TrafficCar(Clone)". The prefix and suffix cannot overlap, so the length left for the digits is
// never negative.
bool PoliceCar::isTrafficCar(std::string_view name) {
    constexpr std::string_view prefix = "TrafficCar", suffix = "(Clone)";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.front() == '0') return false;
    int number = 0;
    // from_chars stops at the first non-digit and still succeeds, so the end test is what rejects
    // "7b"; ec catches a number too large for int.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Only the first thirteen traffic templates are cleared off the road.
    return ec == std::errc{} && end == digits.data() + digits.size() && number >= 1 && number <= 13;
}

void PoliceCar::onFirstFrame() {
    awake = false;
    // This flag lives outside the component, so a catch in an earlier run would still be set
    // without the reset.
    kit::RunState::policeStoppedPlayer = false;
    chaseState = kChasing;
    invoke(&PoliceCar::wake, kWakeDelay);
}

void PoliceCar::wake() { awake = true; }

void PoliceCar::findPlayer() {
    std::vector<SceneObject*> found;
    findObjectsWithTag("Player", found);
    playerCars.clear();
    for (SceneObject* o : found) playerCars.emplace_back(o);
    if (found.empty()) return;
    playerCar = &found.front()->root();
    logLine("Player Car finding complete : ", playerCar->name());
}

// A player at x = 3, z = 500 puts the police car at x = -2, z = 490; one at x = -1 puts it at x =
// 2.
void PoliceCar::catchUp(SceneObject& player) {
    Transform& t = transform();
    // A player exactly on x = 2 is left alone; the second test reads the player again.
    if (player.transform().position().x > kSetDownSide) {
        const Vec3 at = t.position();
        t.setPosition({-kSetDownSide, at.y + kSetDownLift, player.transform().position().z - kSetDownBehind});
    }
    if (player.transform().position().x < kSetDownSide) {
        const Vec3 at = t.position();
        t.setPosition({kSetDownSide, at.y + kSetDownLift, player.transform().position().z - kSetDownBehind});
    }
}

void PoliceCar::onLateFrame() {
    if (!awake) return;
    // z grows along the road: with the player at z = 500, a car at 459 is brought back and one at
    // 460 is not.
    if (SceneObject* player = playerCar.get();
        player && transform().position().z < player->transform().position().z - kFallBehind)
        catchUp(*player);
    if (!playerCar) findPlayer();
    SceneObject* player = playerCar.get();
    if (!player) return;

    if (transform().position().z > player->transform().position().z + kCatchLead && chaseState == kChasing) {
        chaseState = kAhead;
        log("activePoliceCar  : ");
    }
    // Follows the test above in the same frame, so kAhead passes straight to kCaught and
    // playerAtCatch is recorded once per catch.
    if (chaseState == kAhead) {
        const Vec3 p = player->transform().position();
        playerAtCatch = Vec3(p.x, p.y, p.z + 10);
        chaseState = kCaught;
    }
    if (chaseState == kCaught) stopPlayer(*player);
}

void PoliceCar::stopPlayer(SceneObject& player) {
    if (auto* own = getComponent<vehicle::CarController>()) {
        const double x = transform().position().x, playerX = player.transform().position().x;
        // Turn across the player's path and stand on the brake.
        if (x > playerX) own->steerInput = -1;
        else if (x < playerX) own->steerInput = 1;
        own->brakeInput = 1;
    }
    if (auto* car = player.getComponent<vehicle::CarController>()) car->engineRunning = false;
    if (auto* driver = getComponent<vehicle::AiDriver>()) driver->setEnabled(false);
    invoke(&PoliceCar::stopEngine, kEngineStopDelay);
}

void PoliceCar::stopEngine() {
    if (!awake) return;
    if (auto* own = getComponent<vehicle::CarController>()) {
        own->engineRunning = false;
        own->tuning.maxSpeed = 0;
        own->tuning.minEngineRpm = 0;
        own->tuning.maxEngineRpm = 0;
    }
    // Set even when the car has no CarController, so the loss does not depend on the engine being
    // stopped.
    kit::RunState::policeStoppedPlayer = true;
}

void PoliceCar::onContactEnter(const Contact& contact) {
    if (!awake || !contact.object) return;
    // A contact may name a part of the car, while the name test is meant for the whole, so the
    // root is checked and switched off.
    SceneObject& other = contact.object->root();
    if (!isTrafficCar(other.name())) return;
    log("Police CAR Destroy Traffic Car");
    other.setActive(false);
}

}  // namespace levels
