#include "levels/DragRace.h"

#include "vehicle/AiDriver.h"
#include "vehicle/CarController.h"

namespace levels {
using namespace engine;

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
        rival->transform().setPosition(Vec3(at.x, at.y, player->transform().position().z - kLeadMargin));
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
