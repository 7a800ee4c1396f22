/*
 * Turns keyboard axes and keys into the car's raw inputs, lamp and indicator states, and engine
 * and gear requests. Driving values are overwritten on each read, while the switches change only
 * on a key's press or release, so the read has to run once per frame to catch them.
 */
#include "vehicle/KeyboardDriving.h"

#include "platform/input.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void KeyboardDriving::read(CarController& car) {
    const VehicleSettings& shared = car.settings();
    if (shared.controllerType == VehicleSettings::ControllerType::Keyboard) {
        const double vertical = Input::getAxis(shared.verticalInput);
        car.gasInput = vertical;
        // An axis of -0.6 brakes with 0.6; a positive axis clamps to no brake.
        car.brakeInput = mathf::clamp01(-vertical);
        car.steerInput = Input::getAxis(shared.horizontalInput);
        car.handbrakeInput = Input::getKey(shared.handbrakeKB) ? 1 : 0;
        car.boostInput = Input::getKey(shared.boostKB) ? 2.5 : 1;

        if (Input::getKeyDown(shared.lowBeamHeadlightsKB)) car.lowBeamHeadLightsOn = !car.lowBeamHeadLightsOn;
        if (Input::getKeyDown(shared.highBeamHeadlightsKB)) car.highBeamHeadLightsOn = true;
        if (Input::getKeyUp(shared.highBeamHeadlightsKB)) car.highBeamHeadLightsOn = false;
        if (Input::getKeyDown(shared.startEngineKB)) car.killOrStartEngine();

        auto toggle = [&car](CarController::IndicatorsOn side) {
            // Pressing the active side again turns the indicators off; another side replaces it
            // directly.
            car.indicatorsOn = car.indicatorsOn == side ? CarController::IndicatorsOn::Off : side;
        };
        if (Input::getKeyDown(shared.rightIndicatorKB)) toggle(CarController::IndicatorsOn::Right);
        if (Input::getKeyDown(shared.leftIndicatorKB)) toggle(CarController::IndicatorsOn::Left);
        if (Input::getKeyDown(shared.hazardIndicatorKB)) toggle(CarController::IndicatorsOn::All);

        if (Input::getKeyDown(shared.neutralGearKB)) car.neutralGear = true;
        if (Input::getKeyUp(shared.neutralGearKB)) car.neutralGear = false;

        // The shift keys work only while the automatic gearbox is off.
        if (!shared.useAutomaticGear) {
            if (Input::getKeyDown(shared.shiftGearUp)) car.gearShiftUp();
            if (Input::getKeyDown(shared.shiftGearDown)) car.gearShiftDown();
        }
    }
    // Placed last and outside the keyboard branch, so it overrides the axis and applies to every
    // controller type.
    if (car.permanentGas) car.gasInput = 1;
}

}  // namespace vehicle
