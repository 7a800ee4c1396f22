/*
 * Registers the vehicle component classes with the engine under fixed string names, so that data
 * files can refer to them. The calls do not depend on one another; a new component needs its
 * header included above and a line of its own here.
 */
#include "vehicle/VehicleComponents.h"

#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_DashboardInputs.h"
#include "vehicle/VMX_Light.h"
#include "vehicle/VMX_LightEmission.h"
#include "vehicle/VMX_MobileButtons.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_UIController.h"
#include "vehicle/VMX_UIDashboardButton.h"
#include "vehicle/VMX_UIDashboardDisplay.h"
#include "vehicle/VMX_UISteeringWheelController.h"
#include "vehicle/VMX_WheelCollider.h"

void registerVehicleComponents() {
    // The template argument selects the C++ type and the string is its registered name. If a class
    // is renamed, keeping the old string lets existing data still find it.
    engine::registerComponent<VMX_CarControllerV3>("VMX_CarControllerV3");
    engine::registerComponent<VMX_WheelCollider>("VMX_WheelCollider");
    engine::registerComponent<VMX_SceneManager>("VMX_SceneManager");
    engine::registerComponent<VMX_Light>("VMX_Light");
    engine::registerComponent<VMX_LightEmission>("VMX_LightEmission");
    engine::registerComponent<VMX_UIDashboardDisplay>("VMX_UIDashboardDisplay");
    engine::registerComponent<VMX_DashboardInputs>("VMX_DashboardInputs");
    engine::registerComponent<VMX_MobileButtons>("VMX_MobileButtons");
    engine::registerComponent<VMX_UIController>("VMX_UIController");
    engine::registerComponent<VMX_UIDashboardButton>("VMX_UIDashboardButton");
    engine::registerComponent<VMX_UISteeringWheelController>("VMX_UISteeringWheelController");
}
