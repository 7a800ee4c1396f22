/*
 * Tracks the scene's cars and the current player vehicle from the spawn and destroy events of
 * VMX_CarControllerV3. onEnable and onDisable bracket the event subscriptions, while callers can
 * set or clear the player directly through SetPlayer and DeRegisterPlayer. onFrame then runs the
 * truck hand-over in scene 5, the HUD switch, slow motion and the camera refresh, in that order.
 * In scene 5 the hand-over can therefore replace a player chosen earlier by an event or a caller.
 */
#include "vehicle/VMX_SceneManager.h"

#include <algorithm>
#include <string>

#include "platform/input.h"
#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_UIDashboardDisplay.h"

using namespace engine;

namespace {
// The player cars the level-5 hand-over looks for, in the order it prefers them.
const std::array<std::string, 13> playerCarNames = [] {
    std::array<std::string, 13> names;
    // Indices start at 0 but the names at 1: i = 0 gives "Playercar1(Clone)" and i = 12 gives
    // "Playercar13(Clone)".
    for (size_t i = 0; i < names.size(); ++i) names[i] = "Playercar" + std::to_string(i + 1) + "(Clone)";
    return names;
}();
}  // namespace

VMX_SceneManager* VMX_SceneManager::Instance() {
    // Only an empty cached reference leads to the scene search, and only a failed search creates a
    // manager.
    if (VMX_SceneManager* cached = instance_.get().get()) return cached;
    VMX_SceneManager* manager = findObjectOfType<VMX_SceneManager>();
    if (!manager) manager = createObject("_VMXSceneManager").addComponent<VMX_SceneManager>();
    instance_ = Ref<VMX_SceneManager>(manager);
    return manager;
}

void VMX_SceneManager::onCreate() {
    activePlayerCanvas = findObjectOfType<VMX_UIDashboardDisplay>();
    orgTimeScale = Time::timeScale();
}

// Subscribed while enabled, so a manager that is switched off and on again keeps counting.
void VMX_SceneManager::onEnable() {
    // Id 0 means not subscribed, so a repeated enable cannot add a second handler that would run
    // the same event twice.
    if (!spawnedSubscription_)
        spawnedSubscription_ = VMX_CarControllerV3::OnVMXPlayerSpawned.subscribe(
            [this](VMX_CarControllerV3* car) { VMX_CarControllerV3_OnVMXSpawned(car); });
    if (!destroyedSubscription_)
        destroyedSubscription_ = VMX_CarControllerV3::OnVMXPlayerDestroyed.subscribe(
            [this](VMX_CarControllerV3* car) { VMX_CarControllerV3_OnVMXPlayerDestroyed(car); });
}

void VMX_SceneManager::onDisable() {
    VMX_CarControllerV3::OnVMXPlayerSpawned.unsubscribe(spawnedSubscription_);
    VMX_CarControllerV3::OnVMXPlayerDestroyed.unsubscribe(destroyedSubscription_);
    // Without this reset the next onEnable would take the old ids for live subscriptions and skip
    // subscribing.
    spawnedSubscription_ = destroyedSubscription_ = 0;
}

void VMX_SceneManager::VMX_CarControllerV3_OnVMXSpawned(VMX_CarControllerV3* VMX) {
    if (std::find(allVehicles.begin(), allVehicles.end(), VMX) == allVehicles.end()) allVehicles.emplace_back(VMX);
    // This sits outside the duplicate check, so a car already listed still takes the player role
    // when it announces itself again.
    if (registerFirstVehicleAsPlayer) activePlayerVehicle = VMX;
}

void VMX_SceneManager::VMX_CarControllerV3_OnVMXPlayerDestroyed(VMX_CarControllerV3* VMX) {
    // Empty references are swept out along with the destroyed car; activePlayerVehicle is not
    // changed here.
    std::erase_if(allVehicles, [VMX](const Ref<VMX_CarControllerV3>& r) { return r.get() == VMX || !r; });
}

void VMX_SceneManager::SetPlayer(VMX_CarControllerV3* playerVehicle) { activePlayerVehicle = playerVehicle; }

void VMX_SceneManager::SetPlayer(VMX_CarControllerV3* playerVehicle, bool isControllable) {
    SetPlayer(playerVehicle);
    // A null car still clears the player above; only the control switch is skipped.
    if (playerVehicle) playerVehicle->SetCanControl(isControllable);
}

void VMX_SceneManager::SetPlayer(VMX_CarControllerV3* playerVehicle, bool isControllable, bool engineState) {
    SetPlayer(playerVehicle, isControllable);
    if (playerVehicle) playerVehicle->SetEngine(engineState);
}

void VMX_SceneManager::DeRegisterPlayer() {
    // Control goes first, because the car is reached through the reference that is cleared next.
    if (VMX_CarControllerV3* car = activePlayerVehicle.get()) car->SetCanControl(false);
    activePlayerVehicle = nullptr;
}

void VMX_SceneManager::CheckCanvas() {
    VMX_UIDashboardDisplay* hud = activePlayerCanvas.get();
    if (!hud) return;
    VMX_CarControllerV3* car = activePlayerVehicle.get();
    using Type = VMX_UIDashboardDisplay::DisplayType;
    if (car && car->isActiveAndEnabled()) {
        // With an active car, Customization is kept and TopButtonsOnly or Off becomes Full.
        // Without one, even Customization turns Off, and the next active car brings back Full.
        if (hud->displayType != Type::Customization) hud->SetDisplayType(Type::Full);
    } else {
        hud->SetDisplayType(Type::Off);
    }
}

void VMX_SceneManager::onFrame() {
    if (Scenes::activeIndex() == 5) {
        SceneObject* truck = truck_.get();
        if (!truck || !truck->activeInHierarchy() || truck->name() != "BigTruck02") truck_ = truck = find("BigTruck02");
        if (truck) {
            VMX_CarControllerV3* truckCar = truck->getComponent<VMX_CarControllerV3>();
            // The truck's canControl decides the role: a controllable truck is the player itself,
            // otherwise a player car is looked up. A truck without a controller changes nothing.
            if (truckCar && !truckCar->canControl) {
                for (const std::string& name : playerCarNames) {
                    // The first name found wins: with Playercar3 and Playercar7 both present,
                    // number 3 is taken. If no name matches, the previous player stays.
                    if (SceneObject* car = find(name)) {
                        activePlayerVehicle = car->getComponent<VMX_CarControllerV3>();
                        break;
                    }
                }
            } else if (truckCar) {
                activePlayerVehicle = truckCar;
            }
        }
    }

    // Runs after the hand-over so that the HUD follows the player chosen in this same frame.
    if (disableUIWhenNoPlayerVehicle && activePlayerCanvas) CheckCanvas();

    if (const VMX_Settings* settings = VMX_Settings::Instance()) {
        // While the key is held, one real second advances game time by 0.2 s. The release restores
        // the scale read in onCreate; in other frames the scale is left alone.
        if (Input::getKey(settings->slowMotionKB))
            Time::setTimeScale(0.2);
        else if (Input::getKeyUp(settings->slowMotionKB))
            Time::setTimeScale(orgTimeScale);
    }

    activeMainCamera = Camera::main();
}

void VMX_SceneManager::describe(Fields& f) {
    f("activePlayerVehicle", activePlayerVehicle);
    f("activePlayerCanvas", activePlayerCanvas);
    f("activeMainCamera", activeMainCamera);
    f("truckTT__", truckTT__);
    f("registerFirstVehicleAsPlayer", registerFirstVehicleAsPlayer);
    f("disableUIWhenNoPlayerVehicle", disableUIWhenNoPlayerVehicle);
    f("recordMode", recordMode);
    f("orgTimeScale", orgTimeScale);
    f("allVehicles", allVehicles);
}
