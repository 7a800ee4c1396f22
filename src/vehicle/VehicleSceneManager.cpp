/*
 * Keeps the car list and the active player vehicle for the scene, fed by the spawn and destroy
 * events of CarController while the manager is enabled. Callers reach it through a class-wide
 * reference, either with instance(), which creates a manager if need be, or with existing(), which
 * does not. On levels whose rules include a rescue truck, onFrame reassigns the player between
 * truck and car, overriding earlier choices. It also handles slow motion and refreshes the main
 * camera.
 */
#include "vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <string>

#include "kit/LevelRules.h"
#include "platform/input.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

namespace {
// The player cars the level-5 hand-over looks for, in the order it prefers them.
const std::array<std::string, 13> playerCarNames = [] {
    std::array<std::string, 13> names;
    // The + 1 makes the names run from "Playercar1(Clone)" to "Playercar13(Clone)", and their
    // array order is the search priority.
    for (size_t i = 0; i < names.size(); ++i) names[i] = "Playercar" + std::to_string(i + 1) + "(Clone)";
    return names;
}();
}  // namespace

VehicleSceneManager* VehicleSceneManager::instance() {
    if (VehicleSceneManager* cached = instance_.get().get()) return cached;
    VehicleSceneManager* manager = findObjectOfType<VehicleSceneManager>();
    // The object name is plain text, separate from the class name; the search above goes by
    // component type.
    if (!manager) manager = createObject("_VMXSceneManager").addComponent<VehicleSceneManager>();
    instance_ = Ref<VehicleSceneManager>(manager);
    return manager;
}

VehicleSceneManager* VehicleSceneManager::existing() {
    // Every manager makes itself known when it is created, so this never searches the scene
    // (the HUD asks every frame).
    VehicleSceneManager* manager = instance_.get().get();
    // A disabled manager counts as none here, although instance() would still return it.
    return manager && manager->isActiveAndEnabled() ? manager : nullptr;
}

void VehicleSceneManager::onCreate() {
    // The first manager keeps the class-wide slot; a later one takes it only when the reference is
    // empty.
    if (!instance_.get()) instance_ = Ref<VehicleSceneManager>(this);
    // Read once at creation, so this is the speed that slow motion returns to, whatever the scale
    // was just before the key press.
    normalTimeScale = Time::timeScale();
}

// Subscribed while enabled, so a manager that is switched off and on again keeps counting.
void VehicleSceneManager::onEnable() {
    // A non-zero id marks a live subscription; the check keeps one handler per event.
    if (!spawnedSubscription_)
        spawnedSubscription_ = CarController::playerCarSpawned.subscribe(
            [this](CarController* car) { onCarSpawned(car); });
    if (!destroyedSubscription_)
        destroyedSubscription_ = CarController::playerCarDestroyed.subscribe(
            [this](CarController* car) { onCarDestroyed(car); });
}

void VehicleSceneManager::onDisable() {
    CarController::playerCarSpawned.unsubscribe(spawnedSubscription_);
    CarController::playerCarDestroyed.unsubscribe(destroyedSubscription_);
    // Zeroed so that onEnable subscribes again after a switch-off.
    spawnedSubscription_ = destroyedSubscription_ = 0;
}

void VehicleSceneManager::onCarSpawned(CarController* car) {
    if (std::find(allVehicles.begin(), allVehicles.end(), car) == allVehicles.end()) allVehicles.emplace_back(car);
    // Applies to repeated announcements too, since only the list insertion is guarded against
    // duplicates.
    if (registerFirstVehicleAsPlayer) activePlayerVehicle = car;
}

void VehicleSceneManager::onCarDestroyed(CarController* car) {
    // Removes the given car and, in the same pass, references that have become empty.
    std::erase_if(allVehicles, [car](const Ref<CarController>& r) { return r.get() == car || !r; });
}

void VehicleSceneManager::setPlayer(CarController* playerVehicle) { activePlayerVehicle = playerVehicle; }

void VehicleSceneManager::setPlayer(CarController* playerVehicle, bool isControllable) {
    setPlayer(playerVehicle);
    // Passing null leaves the scene without a player and touches no car's control.
    if (playerVehicle) playerVehicle->setCanControl(isControllable);
}

void VehicleSceneManager::setPlayer(CarController* playerVehicle, bool isControllable, bool engineState) {
    setPlayer(playerVehicle, isControllable);
    if (playerVehicle) playerVehicle->setEngine(engineState);
}

void VehicleSceneManager::deregisterPlayer() {
    // Must come before the reference is cleared, or the car would keep its control.
    if (CarController* car = activePlayerVehicle.get()) car->setCanControl(false);
    activePlayerVehicle = nullptr;
}

void VehicleSceneManager::onFrame() {
    if (kit::activeLevelRules().hasRescueTruck) {
        SceneObject* truck = truck_.get();
        // An inactive or renamed truck also triggers a new search; otherwise the cached object
        // saves a look-up by name each frame.
        if (!truck || !truck->activeInHierarchy() || truck->name() != "BigTruck02") truck_ = truck = find("BigTruck02");
        if (truck) {
            CarController* truckCar = truck->getComponent<CarController>();
            // While the truck cannot be controlled, the role goes to the first player car found;
            // once it can, the truck takes the role.
            if (truckCar && !truckCar->canControl) {
                for (const std::string& name : playerCarNames) {
                    if (SceneObject* car = find(name)) {
                        activePlayerVehicle = car->getComponent<CarController>();
                        // Stops at the first object found, so Playercar2 is chosen over Playercar5
                        // when both exist.
                        break;
                    }
                }
            } else if (truckCar) {
                activePlayerVehicle = truckCar;
            }
        }
    }

    if (const VehicleSettings* settings = VehicleSettings::instance()) {
        if (Input::getKey(settings->slowMotionKB))
            Time::setTimeScale(0.2);
        else if (Input::getKeyUp(settings->slowMotionKB))
            Time::setTimeScale(normalTimeScale);
    }

    activeMainCamera = Camera::main();
}

void VehicleSceneManager::describe(Fields& f) {
    f("activePlayerVehicle", activePlayerVehicle);
    f("activeMainCamera", activeMainCamera);
    // Some labels differ from the members they carry, here and at orgTimeScale. They are the names
    // used outside the class, so a member can be renamed without changing its label.
    f("truckTT__", rescueTruck);
    f("registerFirstVehicleAsPlayer", registerFirstVehicleAsPlayer);
    f("disableUIWhenNoPlayerVehicle", disableUIWhenNoPlayerVehicle);
    f("recordMode", recordMode);
    f("orgTimeScale", normalTimeScale);
    f("allVehicles", allVehicles);
}

}  // namespace vehicle
