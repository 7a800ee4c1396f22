/*
 * Static operations on cars for the rest of the game. Player registration is passed on to the
 * scene manager, which is created if the scene has none, while control, engine and riding state
 * are set on the car itself.
 */
#include "vehicle/Vehicles.h"

#include <vector>

#include "platform/physics.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace vehicle {
using namespace engine;

CarController* Vehicles::spawn(const TemplateRef& vehicle, Vec3 position, Quat rotation,
                                   bool registerAsPlayerVehicle, bool isControllable, bool isEngineRunning) {
    SceneObject* copy = instantiate(vehicle, position, rotation);
    if (!copy) return nullptr;
    copy->setActive(true);
    CarController* car = copy->getComponent<CarController>();
    // The controller has to sit on the root object. Without one the copy is destroyed, so a failed
    // spawn leaves no stray car in the scene.
    if (!car) {
        logLine("SpawnVMX: ", vehicle.path, " has no VMX_CarControllerV3 on its root; nothing to drive");
        destroy(copy);
        return nullptr;
    }
    car->canControl = isControllable;
    // The one-argument setPlayer leaves control as set above. Passing false only skips this call;
    // a manager with registerFirstVehicleAsPlayer set still adopts cars that announce themselves.
    if (registerAsPlayerVehicle) VehicleSceneManager::instance()->setPlayer(car);
    // Written directly instead of through setEngine, so the car begins with its engine already
    // running or off, without the start sequence.
    car->engineRunning = isEngineRunning;
    car->fuelInput = isEngineRunning ? 1 : 0;
    return car;
}

void Vehicles::registerPlayerVehicle(CarController* vehicle) { VehicleSceneManager::instance()->setPlayer(vehicle); }

void Vehicles::registerPlayerVehicle(CarController* vehicle, bool isControllable) {
    VehicleSceneManager::instance()->setPlayer(vehicle, isControllable);
}

void Vehicles::registerPlayerVehicle(CarController* vehicle, bool isControllable, bool engineState) {
    VehicleSceneManager::instance()->setPlayer(vehicle, isControllable, engineState);
}

void Vehicles::deregisterPlayerVehicle() { VehicleSceneManager::instance()->deregisterPlayer(); }

void Vehicles::setControl(CarController* vehicle, bool isControllable) {
    if (vehicle) vehicle->canControl = isControllable;
}

void Vehicles::setEngine(CarController* vehicle, bool engineState) {
    if (vehicle) vehicle->setEngine(engineState);
}

void Vehicles::setRiding(engine::SceneObject& car, bool riding, engine::Vec3 velocity) {
    if (auto* body = car.getComponent<engine::PhysicsBody>()) {
        // The body leaves kinematic mode before it gets its velocity, so the car re-enters play
        // moving at the given speed and without spin.
        body->isKinematic = riding;
        body->useGravity = !riding;
        if (!riding) {
            body->setVelocity(velocity);
            body->setAngularVelocity({});
        }
    }
    std::vector<engine::Collider*> colliders;
    car.getComponentsInChildren(colliders, true);
    // One switch for all colliders found: coming back into play enables each of them, whatever its
    // state was before the ride.
    for (engine::Collider* c : colliders) c->setEnabled(!riding);
    if (auto* controller = car.getComponent<CarController>()) {
        controller->setEnabled(!riding);
        // Leaving the ride also hands control back, even if the car had none before.
        controller->canControl = !riding;
    }
}

void Vehicles::setMobileController(VehicleSettings::MobileController mobileController) {
    // The write goes into the shared record, so all readers of the settings see the new style;
    // without a record the call does nothing.
    if (const VehicleSettings* settings = VehicleSettings::instance()) settings->mobileController = mobileController;
}

}  // namespace vehicle
