// Keyboard reading: the driver's keys reach the car only while it can be controlled.

#include "VehicleFixture.h"
#include "platform/input.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {

// Scripted key presses go through the platform's input into a car that reads the keyboard, and the
// tests check the inputs and switches that result. Each key change is followed by a frame, so the
// car has had a chance to read it when press or release returns. Axis keys need further time to
// ramp up, while switches are checked at once.
class Keyboard : public VehicleTest {
protected:
    /// The game ships with the on-screen controls; these cars read the keyboard themselves.
    VehicleSettings keyboard = [] {
        // A copy is changed, so the shared settings keep their own controller type for other
        // tests.
        VehicleSettings s = *VehicleSettings::instance();
        s.controllerType = VehicleSettings::ControllerType::Keyboard;
        return s;
    }();
    void useKeyboard(CarController& c) { c.settingsInstance = &keyboard; }
    void press(Key key) {
        ScriptedInput::keyDown(key);
        engine.runFrame();
    }
    void release(Key key) {
        ScriptedInput::keyUp(key);
        engine.runFrame();
    }
};

TEST_F(Keyboard, KeysDriveTheCarAndSwitchItsLights) {
    flatRoad();
    CarParts parts = makeCar({.canControl = true, .tune = [this](CarController& c) { useKeyboard(c); }});
    CarController& car = *parts.car;
    press(Key::W);
    run(0.5);
    EXPECT_EQ(car.gasInput, 1.0) << "the vertical axis after its ramp";
    EXPECT_EQ(car.brakeInput, 0.0);
    release(Key::W);
    press(Key::S);
    run(0.5);
    EXPECT_EQ(car.brakeInput, 1.0);
    EXPECT_EQ(car.gasInput, -1.0) << "the raw axis; the effective gas is clamped";
    release(Key::S);

    press(Key::L);
    EXPECT_TRUE(car.lowBeamHeadLightsOn);
    release(Key::L);
    press(Key::L);
    EXPECT_FALSE(car.lowBeamHeadLightsOn) << "the low beam toggles";
    release(Key::L);

    press(Key::K);
    EXPECT_TRUE(car.highBeamHeadLightsOn);
    release(Key::K);
    EXPECT_FALSE(car.highBeamHeadLightsOn) << "the high beam only while held";

    using Ind = CarController::IndicatorsOn;
    // Each row starts from the state the row before it left, so the order matters: the second E
    // turns off what the first turned on.
    const struct {
        Key key;
        Ind after;
    } indicators[] = {{Key::E, Ind::Right}, {Key::E, Ind::Off}, {Key::Q, Ind::Left}, {Key::Z, Ind::All}, {Key::Z, Ind::Off}};
    for (const auto& step : indicators) {
        press(step.key);
        release(step.key);
        EXPECT_EQ(car.indicatorsOn, step.after);
    }

    press(Key::Space);
    EXPECT_EQ(car.handbrakeInput, 1.0);
    release(Key::Space);
    EXPECT_EQ(car.handbrakeInput, 0.0);

    press(Key::I);
    EXPECT_FALSE(car.engineRunning) << "the start key stops a running engine";
    release(Key::I);
}

TEST_F(Keyboard, AHeldCarKeepsItsInputsAndPermanentGasWinsOverTheKeys) {
    CarParts parts = makeCar({.canControl = false, .withWheels = false, .tune = [this](CarController& c) { useKeyboard(c); }});
    CarController& car = *parts.car;
    car.gasInput = 0.3;
    // S would change both gas and brake on a controlled car; here the 0.3 set by hand has to
    // survive.
    press(Key::S);
    run(0.5);
    EXPECT_EQ(car.gasInput, 0.3);
    EXPECT_EQ(car.brakeInput, 0.0);
    release(Key::S);

    car.canControl = true;
    car.permanentGas = true;
    // With S held the gas would otherwise read -1, as in the test above; permanent gas keeps it at
    // 1 while the brake still answers.
    press(Key::S);
    run(0.2);
    EXPECT_EQ(car.gasInput, 1.0);
    // After 0.2 s the axis may still be ramping, so the check asks for some brake, not full brake.
    EXPECT_GT(car.brakeInput, 0.0);
}

}  // namespace

}  // namespace vehicle
