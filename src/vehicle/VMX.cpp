/*
 * Gives other code one place to spawn cars, choose the player's car and switch its control or
 * engine. It keeps no state: calls go on to the scene manager, the car or the shared settings.
 * Only spawning does more, as it checks the new object and sets its starting state.
 */
#include "vehicle/VMX.h"

#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_SceneManager.h"

using namespace engine;

VMX_CarControllerV3* VMX::SpawnVMX(const TemplateRef& vehicle, Vec3 position, Quat rotation,
                                   bool registerAsPlayerVehicle, bool isControllable, bool isEngineRunning) {
    SceneObject* copy = instantiate(vehicle, position, rotation);
    if (!copy) return nullptr;
    copy->setActive(true);
    VMX_CarControllerV3* car = copy->getComponent<VMX_CarControllerV3>();
    if (!car) {
        logLine("SpawnVMX: ", vehicle.path, " has no VMX_CarControllerV3 on its root; nothing to drive");
        // The copy is already in the scene, so a failed spawn has to remove it again.
        destroy(copy);
        return nullptr;
    }
    car->canControl = isControllable;
    if (registerAsPlayerVehicle) VMX_SceneManager::Instance()->SetPlayer(car);
    // Written last, so neither activation nor registration overrules the argument. Both values
    // belong together: with fuelInput at 0 the car's _gasInput stays 0.
    car->engineRunning = isEngineRunning;
    car->fuelInput = isEngineRunning ? 1 : 0;
    return car;
}

void VMX::RegisterPlayerVehicle(VMX_CarControllerV3* vehicle) { VMX_SceneManager::Instance()->SetPlayer(vehicle); }

void VMX::RegisterPlayerVehicle(VMX_CarControllerV3* vehicle, bool isControllable) {
    VMX_SceneManager::Instance()->SetPlayer(vehicle, isControllable);
}

void VMX::RegisterPlayerVehicle(VMX_CarControllerV3* vehicle, bool isControllable, bool engineState) {
    VMX_SceneManager::Instance()->SetPlayer(vehicle, isControllable, engineState);
}

void VMX::DeRegisterPlayerVehicle() { VMX_SceneManager::Instance()->DeRegisterPlayer(); }

void VMX::SetControl(VMX_CarControllerV3* vehicle, bool isControllable) {
    if (vehicle) vehicle->canControl = isControllable;
}

void VMX::SetEngine(VMX_CarControllerV3* vehicle, bool engineState) {
    if (vehicle) vehicle->SetEngine(engineState);
}

void VMX::SetMobileController(VMX_Settings::MobileController mobileController) {
    if (const VMX_Settings* settings = VMX_Settings::Instance()) settings->mobileController = mobileController;
}
