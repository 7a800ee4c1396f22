// Keyboard reading and the cockpit steering wheel.

#include "platform/input.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void CarController::Inputs() {
    const VehicleSettings& shared = settings();
    if (shared.controllerType == VehicleSettings::ControllerType::Keyboard) {
        const double vertical = Input::getAxis(shared.verticalInput);
        gasInput = vertical;
        brakeInput = mathf::clamp01(-vertical);
        steerInput = Input::getAxis(shared.horizontalInput);
        handbrakeInput = Input::getKey(shared.handbrakeKB) ? 1 : 0;
        boostInput = Input::getKey(shared.boostKB) ? 2.5 : 1;

        if (Input::getKeyDown(shared.lowBeamHeadlightsKB)) lowBeamHeadLightsOn = !lowBeamHeadLightsOn;
        if (Input::getKeyDown(shared.highBeamHeadlightsKB)) highBeamHeadLightsOn = true;
        if (Input::getKeyUp(shared.highBeamHeadlightsKB)) highBeamHeadLightsOn = false;
        if (Input::getKeyDown(shared.startEngineKB)) KillOrStartEngine();

        auto toggle = [this](IndicatorsOn side) { indicatorsOn = indicatorsOn == side ? IndicatorsOn::Off : side; };
        if (Input::getKeyDown(shared.rightIndicatorKB)) toggle(IndicatorsOn::Right);
        if (Input::getKeyDown(shared.leftIndicatorKB)) toggle(IndicatorsOn::Left);
        if (Input::getKeyDown(shared.hazardIndicatorKB)) toggle(IndicatorsOn::All);

        if (Input::getKeyDown(shared.NGear)) NGear = true;
        if (Input::getKeyUp(shared.NGear)) NGear = false;

        if (!shared.useAutomaticGear) {
            if (Input::getKeyDown(shared.shiftGearUp)) GearShiftUp();
            if (Input::getKeyDown(shared.shiftGearDown)) GearShiftDown();
        }
    }
    if (permanentGas) gasInput = 1;
}

void CarController::SteeringWheelControl() {
    SceneObject* wheel = SteeringWheel.get();
    if (!wheel) return;
    Transform& t = wheel->transform();
    // Until it has been taken from the model, the rest pose reads as no rotation at all.
    if (angleBetween(orgSteeringWheelRot, Quat::identity()) < 1e-6)
        orgSteeringWheelRot = t.localRotation();
    const double steer = frontLeftSteerAngle();
    const double a = steer * steeringWheelAngleMultiplier;
    switch (steeringWheelRotateAround) {
        case SteeringWheelRotateAround::XAxis:
            t.setLocalRotation(orgSteeringWheelRot * Quat::angleAxis(a, Vec3::right()));
            break;
        case SteeringWheelRotateAround::YAxis:
            t.setLocalRotation(orgSteeringWheelRot * Quat::angleAxis(a, Vec3::up()));
            break;
        case SteeringWheelRotateAround::ZAxis:
            if (steer >= -1 && steer <= 1)
                t.setLocalRotation(Quat::identity());
            else
                t.setLocalRotation((orgSteeringWheelRot * Quat::angleAxis(a, Vec3::forward())).inverse());
            break;
    }
}

}  // namespace vehicle
