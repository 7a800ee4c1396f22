// A gamepad on the level HUD's on-screen controls: each pad button or axis holds the same
// button the matching key holds, and the car gets the same inputs either way.

#include <string>

#include "platform/input.h"
#include "platform/ui.h"
#include "vehicle/VMX_MobileButtons.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_UIController.h"
#include "vehicle/VMX_UISteeringWheelController.h"
#include "vehicle/VehicleFixture.h"

using namespace engine;
using namespace vehicletest;

namespace {

/// Long enough for every button to reach the end of its ramp, s.
constexpr double kSettle = 0.5;

// Puts the HUD canvas template and a wheelless car on one copy of the settings, names that car the
// scene's player and attaches a scripted pad. The tests then hold keys or pad controls through
// ScriptedInput, run the simulation until the buttons have settled, and look at both ends: the
// on-screen button and the car's inputs.
class GamepadControls : public VehicleTest {
protected:
    // Copied by value, so choosing the touch layout in SetUp leaves the shared instance as it was.
    VMX_Settings settings = *VMX_Settings::Instance();
    VMX_MobileButtons* controls = nullptr;
    VMX_CarControllerV3* car = nullptr;

    void SetUp() override {
        settings.mobileController = VMX_Settings::MobileController::TouchScreen;
        SceneObject* hud = instantiate(TemplateRef{"templates/KX_GameplayCanvas"});
        ASSERT_NE(hud, nullptr);
        controls = hud->findChild("DrivingControls")->getComponent<VMX_MobileButtons>();
        ASSERT_NE(controls, nullptr);
        // The buttons, their steering wheel and the car all get the same copy, so they agree on
        // the touch layout.
        controls->VMXSettingsInstance = &settings;
        controls->steeringWheel->VMXSettingsInstance = &settings;
        car = makeCar({.canControl = true, .withWheels = false, .tune = [this](VMX_CarControllerV3& c) {
                           c.VMXSettingsInstance = &settings;
                           // The nitrous rows compare boostInput, so the car is given nitrous.
                           c.useNOS = true;
                       }}).car;
        VMX_SceneManager::Instance()->SetPlayer(car);
        ASSERT_TRUE(ScriptedInput::attachPad());
        engine.runFrame();
    }

    /// What a held control does: the on-screen button's state and the car's raw inputs.
    struct Seen {
        // held comes from isHeld() and finger from pressing, which tells a button held by a key or
        // the pad from one under a touch.
        bool held, finger;
        double input, gas, brake, steer, boost;
        bool horn;
        // The doubles are compared exactly, so a snapshot must be taken after kSettle: a value
        // still on its ramp could differ between key and pad.
        bool operator==(const Seen&) const = default;
    };
    // The braces fill Seen in declaration order. Keep the two lists in step, as swapped doubles
    // would still compile.
    Seen seen(const VMX_UIController& b) const {
        return {b.isHeld(),       b.pressing,      b.input,           car->gasInput, car->brakeInput,
                car->steerInput, car->boostInput, car->highBeamHeadLightsOn};
    }
};

}  // namespace

// The key's snapshot is the reference for each row: hold the key, record, let go, then do the same
// with the pad and compare.
TEST_F(GamepadControls, PressTheSameOnScreenButtonsAsTheKeyboard) {
    using B = Ref<VMX_UIController> VMX_MobileButtons::*;
    const struct Case {
        const char* what;
        B button;
        Key key;
        // Chooses between padButton and the axis/value pair; the half a row leaves as {} or 0 is
        // not read.
        bool isAxis;
        PadButton padButton;
        PadAxis axis;
        double value;
    } cases[] = {
        {"A: gas", &VMX_MobileButtons::gasButton, Key::W, false, PadButton::A, {}, 0},
        {"right trigger: gas", &VMX_MobileButtons::gasButton, Key::UpArrow, true, {}, PadAxis::RightTrigger, 1},
        {"stick up: gas", &VMX_MobileButtons::gasButton, Key::W, true, {}, PadAxis::LeftY, 1},
        {"B: brake", &VMX_MobileButtons::brakeButton, Key::S, false, PadButton::B, {}, 0},
        {"left trigger: brake", &VMX_MobileButtons::brakeButton, Key::DownArrow, true, {}, PadAxis::LeftTrigger, 1},
        {"pad left: left", &VMX_MobileButtons::leftButton, Key::A, false, PadButton::DPadLeft, {}, 0},
        {"stick left: left", &VMX_MobileButtons::leftButton, Key::LeftArrow, true, {}, PadAxis::LeftX, -1},
        {"pad right: right", &VMX_MobileButtons::rightButton, Key::D, false, PadButton::DPadRight, {}, 0},
        {"stick right: right", &VMX_MobileButtons::rightButton, Key::RightArrow, true, {}, PadAxis::LeftX, 1},
        {"X: nitrous", &VMX_MobileButtons::NOSButton, Key::F, false, PadButton::X, {}, 0},
        {"right shoulder: nitrous", &VMX_MobileButtons::NOSButton, Key::F, false, PadButton::RightShoulder, {}, 0},
        {"Y: horn", &VMX_MobileButtons::headLightsButton, Key::K, false, PadButton::Y, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VMX_UIController& button = *(controls->*c.button);

        ScriptedInput::keyDown(c.key);
        run(kSettle);
        const Seen byKey = seen(button);
        ScriptedInput::keyUp(c.key);
        run(kSettle);
        // The button must be free again before the pad is tried, or the pad's snapshot could show
        // what the key left behind.
        EXPECT_FALSE(button.isHeld());

        if (c.isAxis) ScriptedInput::padAxis(c.axis, c.value);
        else ScriptedInput::padButton(c.padButton, true);
        run(kSettle);
        const Seen byPad = seen(button);
        // byPad is a copy, so the pad can be released before the checks on it; only the last two
        // expectations read the live button.
        if (c.isAxis) ScriptedInput::padAxis(c.axis, 0);
        else ScriptedInput::padButton(c.padButton, false);
        run(kSettle);

        // Equality alone is not enough, since two snapshots of a button that never reacted would
        // match as well.
        EXPECT_TRUE(byPad.held);
        EXPECT_FALSE(byPad.finger) << "no finger on it";
        EXPECT_EQ(byPad.input, 1.0);
        EXPECT_TRUE(byPad == byKey) << "pad: gas " << byPad.gas << ", brake " << byPad.brake << ", steer "
                                    << byPad.steer << ", boost " << byPad.boost << "; key: gas " << byKey.gas
                                    << ", brake " << byKey.brake << ", steer " << byKey.steer << ", boost "
                                    << byKey.boost;
        EXPECT_FALSE(button.isHeld()) << "let go";
        EXPECT_EQ(button.input, 0.0);
    }
}

TEST_F(GamepadControls, AStickInsideItsDeadZoneOrHalfwayHoldsNothing) {
    // Neither 0.15 nor 0.45 may hold the button, and the steering must stay at exactly zero rather
    // than follow the stick in part.
    for (double x : {0.15, 0.45}) {
        ScriptedInput::padAxis(PadAxis::LeftX, x);
        run(kSettle);
        EXPECT_FALSE(controls->rightButton->isHeld()) << x;
        EXPECT_EQ(car->steerInput, 0.0) << x;
    }
    // The stick goes straight from 0.45 to 0.55 without being centred, so the button has to take
    // hold between those two values.
    ScriptedInput::padAxis(PadAxis::LeftX, 0.55);
    run(kSettle);
    EXPECT_TRUE(controls->rightButton->isHeld()) << "past half way the button is held";
}
