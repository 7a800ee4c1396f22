// Keyboard reading and the cockpit steering wheel.

#include "platform/input.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void CarController::readKeyboard() {
    const VehicleSettings& shared = settings();
    if (shared.controllerType == VehicleSettings::ControllerType::Keyboard) {
        const double vertical = Input::getAxis(shared.verticalInput);
        // The gas keeps its sign while the brake takes only the negative half: an axis of -0.6
        // gives gas -0.6 and brake 0.6.
        gasInput = vertical;
        brakeInput = mathf::clamp01(-vertical);
        steerInput = Input::getAxis(shared.horizontalInput);
        handbrakeInput = Input::getKey(shared.handbrakeKB) ? 1 : 0;
        // updateNitrous() tests for more than 1.5, so the held value passes and the resting 1 does
        // not.
        boostInput = Input::getKey(shared.boostKB) ? 2.5 : 1;

        if (Input::getKeyDown(shared.lowBeamHeadlightsKB)) lowBeamHeadLightsOn = !lowBeamHeadLightsOn;
        // High beams last as long as the key is held, unlike the low beams, which switch on each
        // press.
        if (Input::getKeyDown(shared.highBeamHeadlightsKB)) highBeamHeadLightsOn = true;
        if (Input::getKeyUp(shared.highBeamHeadlightsKB)) highBeamHeadLightsOn = false;
        if (Input::getKeyDown(shared.startEngineKB)) killOrStartEngine();

        // Pressing the active side again turns it off; pressing another switches straight over, so
        // Left during Right gives Left.
        auto toggle = [this](IndicatorsOn side) { indicatorsOn = indicatorsOn == side ? IndicatorsOn::Off : side; };
        if (Input::getKeyDown(shared.rightIndicatorKB)) toggle(IndicatorsOn::Right);
        if (Input::getKeyDown(shared.leftIndicatorKB)) toggle(IndicatorsOn::Left);
        if (Input::getKeyDown(shared.hazardIndicatorKB)) toggle(IndicatorsOn::All);

        // While held, updateClutch() keeps the clutch open; direction only becomes 0 when a gear
        // change finishes.
        if (Input::getKeyDown(shared.neutralGearKB)) neutralGear = true;
        if (Input::getKeyUp(shared.neutralGearKB)) neutralGear = false;

        if (!shared.useAutomaticGear) {
            if (Input::getKeyDown(shared.shiftGearUp)) gearShiftUp();
            if (Input::getKeyDown(shared.shiftGearDown)) gearShiftDown();
        }
    }
    // Sits outside the keyboard block and after it, so it overrides the axis and also works with
    // other controller types.
    if (permanentGas) gasInput = 1;
}

void CarController::turnSteeringWheel() {
    SceneObject* wheel = steeringWheel.get();
    if (!wheel) return;
    Transform& t = wheel->transform();
    // Until it has been taken from the model, the rest pose reads as no rotation at all.
    if (angleBetween(steeringWheelRestRotation, Quat::identity()) < 1e-6)
        steeringWheelRestRotation = t.localRotation();
    const double steer = frontLeftSteerAngle();
    // A steer angle of 20 with a multiplier of 3 turns the wheel by 60 degrees.
    const double a = steer * steeringWheelAngleMultiplier;
    switch (steeringWheelRotateAround) {
        case SteeringWheelRotateAround::XAxis:
            // Multiplying on the right of the rest rotation turns the wheel about its own axis, so
            // a tilted column stays tilted.
            t.setLocalRotation(steeringWheelRestRotation * Quat::angleAxis(a, Vec3::right()));
            break;
        case SteeringWheelRotateAround::YAxis:
            t.setLocalRotation(steeringWheelRestRotation * Quat::angleAxis(a, Vec3::up()));
            break;
        case SteeringWheelRotateAround::ZAxis:
            if (steer >= -1 && steer <= 1)
                t.setLocalRotation(Quat::identity());
            else
                t.setLocalRotation((steeringWheelRestRotation * Quat::angleAxis(a, Vec3::forward())).inverse());
            break;
    }
}

}  // namespace vehicle
