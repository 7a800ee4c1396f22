#include "levels/DragRace.h"

#include "platform/physics.h"
#include "vehicle/AiDriver.h"
#include "vehicle/CarController.h"

namespace levels {
using namespace engine;

namespace {

/// Half the length of the stretch a rival needs free to be set down on, m.
constexpr double kRoomHalfLength = 3.5;

/// Whether the stretch of road around `at` holds nothing but `rival` itself: a rival set down
/// inside another car would throw both across the road.
bool roomFor(const SceneObject& rival, Vec3 at) {
    const PhysicsBody* own = rival.getComponent<PhysicsBody>();
    const Vec3 from(at.x, at.y + 0.5, at.z - kRoomHalfLength);
    for (const double side : {-0.8, 0.0, 0.8}) {
        RaycastHit hit;
        if (Physics::raycast(from + Vec3(side, 0, 0), Vec3::forward(), hit, 2 * kRoomHalfLength, kAllLayers, false) &&
            hit.body != own)
            return false;
    }
    return true;
}

}  // namespace

void DragRace::describe(Fields& f) {
    f("PlayerCarA", playerCars);
    f("PlayerCar", playerCar);
    f("Opponentcar", opponentCar);
}

void DragRace::apply(SceneObject& car, const Setting& setting) {
    if (auto* driver = car.getComponent<vehicle::AiDriver>()) driver->maximumSpeed = setting.maximumSpeed;
    if (auto* controller = car.getComponent<vehicle::CarController>()) {
        controller->tuning.maxSpeed = setting.maximumSpeed;
        controller->tuning.engineTorque = setting.engineTorque;
        controller->tuning.maxEngineRpm = setting.maxEngineRpm;
    }
}

void DragRace::onFrame() {
    if (!playerCar) {
        std::vector<SceneObject*> found;
        findObjectsWithTag("Player", found);
        playerCars.clear();
        for (SceneObject* o : found) playerCars.emplace_back(o);
        if (!found.empty()) {
            playerCar = &found.front()->root();
            logLine("PlayerCar name : ", playerCar->name());
        }
    }
    if (!opponentCar) {
        opponentCar = findWithTag("RaceCar");
        if (const SceneObject* rival = opponentCar.get()) logLine("Opponentcar name : ", rival->name());
    }
    SceneObject* player = playerCar.get();
    SceneObject* rival = opponentCar.get();
    if (!player || !rival) return;

    const auto maximumSpeed = [&] {
        const auto* driver = rival->getComponent<vehicle::AiDriver>();
        return driver ? driver->maximumSpeed : 0.0;
    };
    if (player->transform().position().z > rival->transform().position().z + kLeadMargin) {
        const Vec3 at = rival->transform().position();
        const Vec3 behind(at.x, at.y, player->transform().position().z - kLeadMargin);
        // Set down only where the road is free: a rival dropped into another car would
        // throw both across the road. Otherwise it tries again next frame.
        if (roomFor(*rival, behind)) rival->transform().setPosition(behind);
        apply(*rival, kFast);
        logLine("MAX SPEED X : ", maximumSpeed());
    }
    // Read again: the rival may just have been moved.
    if (rival->transform().position().z > player->transform().position().z + kLeadMargin) {
        apply(*rival, kSlow);
        logLine("MAX SPEED Y : ", maximumSpeed());
    }
}

}  // namespace levels
