#include "vehicle/Vehicles.h"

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
    if (!car) {
        logLine("SpawnVMX: ", vehicle.path, " has no VMX_CarControllerV3 on its root; nothing to drive");
        destroy(copy);
        return nullptr;
    }
    car->canControl = isControllable;
    if (registerAsPlayerVehicle) VehicleSceneManager::Instance()->SetPlayer(car);
    car->engineRunning = isEngineRunning;
    car->fuelInput = isEngineRunning ? 1 : 0;
    return car;
}

void Vehicles::RegisterPlayerVehicle(CarController* vehicle) { VehicleSceneManager::Instance()->SetPlayer(vehicle); }

void Vehicles::RegisterPlayerVehicle(CarController* vehicle, bool isControllable) {
    VehicleSceneManager::Instance()->SetPlayer(vehicle, isControllable);
}

void Vehicles::RegisterPlayerVehicle(CarController* vehicle, bool isControllable, bool engineState) {
    VehicleSceneManager::Instance()->SetPlayer(vehicle, isControllable, engineState);
}

void Vehicles::DeRegisterPlayerVehicle() { VehicleSceneManager::Instance()->DeRegisterPlayer(); }

void Vehicles::SetControl(CarController* vehicle, bool isControllable) {
    if (vehicle) vehicle->canControl = isControllable;
}

void Vehicles::SetEngine(CarController* vehicle, bool engineState) {
    if (vehicle) vehicle->SetEngine(engineState);
}

void Vehicles::SetMobileController(VehicleSettings::MobileController mobileController) {
    if (const VehicleSettings* settings = VehicleSettings::Instance()) settings->mobileController = mobileController;
}

}  // namespace vehicle
