#include "vehicle/VehicleComponents.h"

#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_DashboardInputs.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_UIDashboardDisplay.h"
#include "vehicle/VMX_WheelCollider.h"

void registerVehicleComponents() {
    engine::registerComponent<VMX_CarControllerV3>("VMX_CarControllerV3");
    engine::registerComponent<VMX_WheelCollider>("VMX_WheelCollider");
    engine::registerComponent<VMX_SceneManager>("VMX_SceneManager");
    engine::registerComponent<VMX_UIDashboardDisplay>("VMX_UIDashboardDisplay");
    engine::registerComponent<VMX_DashboardInputs>("VMX_DashboardInputs");
}
