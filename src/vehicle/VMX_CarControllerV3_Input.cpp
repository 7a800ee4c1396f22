// Keyboard reading and the cockpit steering wheel.

#include "platform/input.h"
#include "vehicle/VMX_CarControllerV3.h"

using namespace engine;

// Called once per frame, because key presses and releases are seen only in the frame they happen.
// Other controller types skip the keyboard block and leave the inputs to their own driver, but
// permanentGas applies to them as well.
void VMX_CarControllerV3::Inputs() {
    const VMX_Settings& settings = VMXSettings();
    if (settings.controllerType == VMX_Settings::ControllerType::Keyboard) {
        const double vertical = Input::getAxis(settings.verticalInput);
        // Keeps its sign: an axis of -0.6 gives gasInput -0.6 and brakeInput 0.6. _gasInput clamps
        // the negative part away.
        gasInput = vertical;
        brakeInput = mathf::clamp01(-vertical);
        steerInput = Input::getAxis(settings.horizontalInput);
        handbrakeInput = Input::getKey(settings.handbrakeKB) ? 1 : 0;
        // 1 is the neutral factor, the same value _boostInput returns when nitrous is not
        // available.
        boostInput = Input::getKey(settings.boostKB) ? 2.5 : 1;

        if (Input::getKeyDown(settings.lowBeamHeadlightsKB)) lowBeamHeadLightsOn = !lowBeamHeadLightsOn;
        if (Input::getKeyDown(settings.highBeamHeadlightsKB)) highBeamHeadLightsOn = true;
        if (Input::getKeyUp(settings.highBeamHeadlightsKB)) highBeamHeadLightsOn = false;
        if (Input::getKeyDown(settings.startEngineKB)) KillOrStartEngine();

        // Pressing the active side again switches it off; pressing another one changes over
        // directly, without passing through Off.
        auto toggle = [this](IndicatorsOn side) { indicatorsOn = indicatorsOn == side ? IndicatorsOn::Off : side; };
        if (Input::getKeyDown(settings.rightIndicatorKB)) toggle(IndicatorsOn::Right);
        if (Input::getKeyDown(settings.leftIndicatorKB)) toggle(IndicatorsOn::Left);
        if (Input::getKeyDown(settings.hazardIndicatorKB)) toggle(IndicatorsOn::All);

        if (Input::getKeyDown(settings.NGear)) NGear = true;
        if (Input::getKeyUp(settings.NGear)) NGear = false;

        if (!settings.useAutomaticGear) {
            if (Input::getKeyDown(settings.shiftGearUp)) GearShiftUp();
            if (Input::getKeyDown(settings.shiftGearDown)) GearShiftDown();
        }
    }
    if (permanentGas) gasInput = 1;
}

void VMX_CarControllerV3::SteeringWheelControl() {
    SceneObject* wheel = SteeringWheel.get();
    if (!wheel) return;
    Transform& t = wheel->transform();
    // Until it has been taken from the model, the rest pose reads as no rotation at all.
    if (angleBetween(orgSteeringWheelRot, Quat::identity()) < 1e-6)
        orgSteeringWheelRot = t.localRotation();
    const double steer = frontLeftSteerAngle();
    // The cockpit wheel turns by a multiple of the road wheel's angle: 20 degrees with a
    // multiplier of 3 gives 60.
    const double a = steer * steeringWheelAngleMultiplier;
    switch (steeringWheelRotateAround) {
        case SteeringWheelRotateAround::XAxis:
            // Starts from the rest pose each frame, so the angles do not add up, and multiplies on
            // the right to turn about the wheel's own tilted axis.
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
