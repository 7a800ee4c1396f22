#include "levels/RescueTruck.h"

#include "levelplay/PlayerHandler.h"
#include "platform/physics.h"
#include "vehicle/CarController.h"
#include "vehicle/Vehicles.h"

namespace levels {
using namespace engine;

// ---- Keeping the truck ahead ----------------------------------------------------------------------

void TruckKeeper::describe(Fields& f) {
    f("Truck", truck);
    f("PlayerCarA", playerCars);
    f("PlayerCar", playerCar);
}

void TruckKeeper::onFirstFrame() {
    if (SceneObject* t = truck.get()) t->setActive(true);
}

void TruckKeeper::onFrame() {
    if (!playerCar) {
        std::vector<SceneObject*> found;
        findObjectsWithTag("Player", found);
        playerCars.clear();
        for (SceneObject* o : found) playerCars.emplace_back(o);
        if (!found.empty()) playerCar = &found.front()->root();
    }
    SceneObject* player = playerCar.get();
    SceneObject* t = truck.get();
    if (!player || !t) return;
    const Vec3 at = t->transform().position();
    const double playerZ = player->transform().position().z;
    if (at.z >= playerZ - kLeftBehind) return;
    // The lift lets a truck under gravity drop onto the road; a truck still held in place
    // keeps its height, or it would float higher at every move and no car could reach it.
    const PhysicsBody* body = t->getComponent<PhysicsBody>();
    const double lift = body && body->useGravity && !body->isKinematic ? kJumpLift : 0;
    t->transform().setPosition({at.x, at.y + lift, playerZ + kJumpAhead});
}

// ---- Loading the car ------------------------------------------------------------------------------

void TruckLoader::describe(Fields& f) {
    f("FirstPlayer", firstPlayer);
    f("SecondPlayer", secondPlayer);
    f("InternalPoint", internalPoint);
}

void TruckLoader::onEnable() {
    // Subscribed once, for as long as the loader exists.
    if (spawned_ == 0)
        spawned_ = levelplay::PlayerHandler::playerSpawned.subscribe(
            [this](levelplay::PlayerHandler* p) { onPlayerSpawned(p); });
}

void TruckLoader::onDestroy() {
    if (spawned_ != 0) levelplay::PlayerHandler::playerSpawned.unsubscribe(spawned_);
    spawned_ = 0;
}

void TruckLoader::onPlayerSpawned(levelplay::PlayerHandler* player) {
    if (player) firstPlayer = &player->object();
}

void TruckLoader::onTriggerEnter(Collider& other) {
    SceneObject& entering = other.object().root();
    SceneObject* car = firstPlayer.get();
    log(entering.name());
    log(car ? car->name() : std::string_view{});
    // Only the car the player spawned with is loaded.
    if (!car || entering.name() != car->name()) return;
    load(entering);
}

void TruckLoader::load(SceneObject& car) {
    vehicle::Vehicles::setRiding(car, true);
    if (SceneObject* point = internalPoint.get()) {
        car.setParent(point, false);
        car.transform().setLocalPositionAndRotation({}, Quat::identity());
    }
    SceneObject* truck = secondPlayer.get();
    if (!truck) return;
    if (auto* body = truck->getComponent<PhysicsBody>()) {
        body->isKinematic = false;
        body->useGravity = true;
    }
    if (auto* handler = truck->getComponent<levelplay::PlayerHandler>()) handler->setEnabled(true);
    if (auto* controller = truck->getComponent<vehicle::CarController>()) {
        controller->setEnabled(true);
        controller->canControl = true;
    }
}

}  // namespace levels
