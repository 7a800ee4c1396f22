// The on-screen controls of the level HUD: how the buttons, the tilt and the wheel mix into
// the player car's raw inputs, the layouts the control setting picks, and the keyboard
// and a gamepad holding the same buttons a finger would.

#include <functional>

#include "VehicleFixture.h"
#include "kit/ControlBindings.h"
#include "support/TempPrefs.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "vehicle/DrivingControls.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/ControlButton.h"
#include "vehicle/DragSteeringWheel.h"

namespace vehicle {
using namespace engine;

namespace {

using MC = VehicleSettings::MobileController;

/// Long enough for every button to reach the end of its ramp, s.
constexpr double kSettle = 0.5;

// Runs the HUD template against a wheelless player car. Buttons ramp their own values,
// DrivingControls mixes these with tilt and wheel, and the result is written to the car that the
// scene manager names as player. Tests act at the button, key, touch or pad end and read the car's
// raw inputs after enough frames for the ramps to finish.
class MobileControls : public VehicleTest {
protected:
    /// The game's own settings, kept apart so a test's layout change stays in the test.
    VehicleSettings settings = *VehicleSettings::instance();
    DrivingControls* controls = nullptr;
    CarController* car = nullptr;

    void SetUp() override {
        // Stops early if the settings are not for touch controls, since the checks in this fixture
        // would then fail for an unrelated reason.
        ASSERT_EQ(settings.controllerType, VehicleSettings::ControllerType::Mobile) << "the game ships touch controls";
        settings.mobileController = MC::TouchScreen;
        SceneObject* hud = instantiate(TemplateRef{"templates/KX_GameplayCanvas"});
        ASSERT_NE(hud, nullptr);
        SceneObject* driving = hud->findChild("DrivingControls");
        ASSERT_NE(driving, nullptr);
        controls = driving->getComponent<DrivingControls>();
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(controls->gasButton && controls->brakeButton && controls->leftButton && controls->rightButton &&
                    controls->nitrousButton && controls->headLightsButton && controls->steeringWheel);
        // The controls, the wheel and the car must share this one copy. The car writes the chosen
        // layout into it and the others read it, so a part left on the global settings would
        // follow a different layout.
        controls->settingsInstance = &settings;
        controls->steeringWheel->settingsInstance = &settings;
        // Settings and nitrous are given while the car is being made, before it runs its first
        // frame.
        car = makeCar({.canControl = true, .withWheels = false, .tune = [this](CarController& c) {
                           c.settingsInstance = &settings;
                           c.tuning.useNitrous = true;
                       }}).car;
        VehicleSceneManager::instance()->setPlayer(car);
        engine.runFrame();
    }
    // The scripted tilt is not part of the fixture, so it is let go here or it could steer the car
    // of a later test.
    void TearDown() override { ScriptedInput::releaseTilt(); }

    void hold(const Ref<ControlButton>& b, bool held) { b->onPress(held); }
    // Waits after letting go, because a button falls back over a fifth of a second from full.
    // Without the wait the next case would start with leftovers.
    void releaseAll() {
        for (auto* b : {&controls->gasButton, &controls->brakeButton, &controls->leftButton, &controls->rightButton,
                        &controls->nitrousButton, &controls->headLightsButton})
            hold(*b, false);
        run(kSettle);
    }
    // Looks at the button object's own switch, which is how a layout hides a button.
    bool shown(const Ref<ControlButton>& b) const { return b->object().activeSelf(); }
};

TEST_F(MobileControls, MixTheButtonsIntoTheCarsRawInputs) {
    const struct Case {
        const char* what;
        bool gas, brake, left, right, nos;
        double wheel;
        double gasInput, brakeInput, steerInput, boostInput;
    } cases[] = {
        {"nothing held", false, false, false, false, false, 0, 0, 0, 0, 1},
        {"gas", true, false, false, false, false, 0, 1, 0, 0, 1},
        {"nitrous alone is full gas", false, false, false, false, true, 0, 1, 0, 0, 2.5},
        {"gas and nitrous", true, false, false, false, true, 0, 1, 0, 0, 2.5},
        {"brake", false, true, false, false, false, 0, 0, 1, 0, 1},
        {"left", false, false, true, false, false, 0, 0, 0, -1, 1},
        {"left and right cancel", false, false, true, true, false, 0, 0, 0, 0, 1},
        {"right and the wheel add up unclamped", false, false, false, true, false, 1, 0, 0, 2, 1},
        {"left and the wheel's right half", false, false, true, false, false, 0.5, 0, 0, -0.5, 1},
    };
    for (const Case& c : cases) {
        // Written straight into the wheel. The wheel does not run in the touch-screen layout, so
        // nothing springs the value back while the buttons ramp.
        controls->steeringWheel->input = c.wheel;
        hold(controls->gasButton, c.gas);
        hold(controls->brakeButton, c.brake);
        hold(controls->leftButton, c.left);
        hold(controls->rightButton, c.right);
        hold(controls->nitrousButton, c.nos);
        run(kSettle);
        EXPECT_DOUBLE_EQ(car->gasInput, c.gasInput) << c.what;
        EXPECT_DOUBLE_EQ(car->brakeInput, c.brakeInput) << c.what;
        // Steering is right minus left plus the wheel, with no limit at this stage: right held and
        // the wheel at 1 give 2, left held and the wheel at 0.5 give -0.5.
        EXPECT_DOUBLE_EQ(car->steerInput, c.steerInput) << c.what;
        // Nitrous raises the boost from 1 to 2.5 and forces full gas too, whatever the pedal says.
        EXPECT_DOUBLE_EQ(car->boostInput, c.boostInput) << c.what;
        releaseAll();
    }

    // Letting go of the nitrous gives the gas back to the gas pedal, half pressed here.
    hold(controls->nitrousButton, true);
    run(kSettle);
    // Both change in the same frame, so the gas pedal rises while the nitrous value is still
    // falling.
    hold(controls->nitrousButton, false);
    hold(controls->gasButton, true);
    // 8 frames at 0.06 reach 0.48, and three frames down at 0.1 leave about 0.18. The range
    // checked below is wide, so a frame more or less does not matter.
    steps(8);
    hold(controls->gasButton, false);
    run(kSettle * 0.1);  // the pedal stops half-way up: 8 frames up, 3 down
    const double pedal = controls->gasButton->input;
    EXPECT_GT(pedal, 0.1);
    EXPECT_LT(pedal, 0.9);
    // Frozen at that point, the car reads the pedal alone.
    controls->gasButton->setEnabled(false);
    // Switching a button off empties it, so the saved value has to be written back afterwards.
    // While it is off no ramp changes it.
    controls->gasButton->input = pedal;
    // Gives the nitrous button time to reach zero; until then it could still hold the gas at full.
    run(kSettle);
    EXPECT_EQ(car->boostInput, 1.0);
    EXPECT_DOUBLE_EQ(car->gasInput, pedal);
    // Switched on again before the release, so the pedal empties in the usual way and the horn
    // checks start from rest.
    controls->gasButton->setEnabled(true);
    releaseAll();

    hold(controls->headLightsButton, true);
    // The horn is read after a single frame, so it must not wait for the button's full ramp.
    engine.runFrame();
    EXPECT_TRUE(car->highBeamHeadLightsOn) << "the horn while held";
    hold(controls->headLightsButton, false);
    engine.runFrame();
    EXPECT_FALSE(car->highBeamHeadLightsOn);
}

TEST_F(MobileControls, ReachTheCarOnlyWhileThePlayerDrivesIt) {
    // A marker value: the controls would write 1 here with the pedal held, so 0.3 surviving means
    // they wrote nothing.
    car->gasInput = 0.3;
    car->canControl = false;  // the start hold
    hold(controls->gasButton, true);
    run(kSettle);
    EXPECT_EQ(car->gasInput, 0.3);
    EXPECT_EQ(controls->gasInput, 1.0) << "the buttons keep their values";
    car->canControl = true;
    // Having control is not enough; a car driven from outside is left alone as well.
    car->externalController = true;  // an AI driver owns the car
    run(0.1);
    EXPECT_EQ(car->gasInput, 0.3);
    car->externalController = false;
    // One frame is enough, because the pedal stayed at full the whole time and only the writing
    // was held back.
    engine.runFrame();
    EXPECT_EQ(car->gasInput, 1.0);
}

TEST_F(MobileControls, TheControlSettingPicksButtonsOrTilt) {
    // Both places are taken before any layout change, since the tilt layout moves the brake to
    // where the left arrow was.
    const Vec3 brakeAtStart = controls->brakeButton->transform().position();
    const Vec3 leftPlace = controls->leftButton->transform().position();
    // Goes to tilt and back twice, so a brake position that was saved wrongly on the second change
    // would show.
    const struct Case {
        int preference;
        MC layout;
        bool arrowsShown;
        Vec3 brakeAt;
        double steerFromTilt;  // with the phone tilted 0.5 g to the right
    } cases[] = {
        {1, MC::Gyro, false, leftPlace, 1.0},
        {0, MC::TouchScreen, true, brakeAtStart, 0.0},
        {1, MC::Gyro, false, leftPlace, 1.0},
        {0, MC::TouchScreen, true, brakeAtStart, 0.0},
    };
    // The phone stays tilted through every row: the tilt layout turns 0.5 g into full steering,
    // and the touch-screen layout must ignore the same reading.
    ScriptedInput::tilt(0.5);
    for (const Case& c : cases) {
        Prefs::setInt("ControllerType", c.preference);
        // Reads the saved preference and stores the layout in the shared settings, from which the
        // controls pick it up in the next frame.
        car->loadControllerType();
        EXPECT_EQ(settings.mobileController, c.layout);
        engine.runFrame();
        engine.runFrame();  // the tilt reaches the accelerometer
        EXPECT_EQ(shown(controls->leftButton), c.arrowsShown) << c.preference;
        EXPECT_EQ(shown(controls->rightButton), c.arrowsShown) << c.preference;
        EXPECT_TRUE(shown(controls->nitrousButton)) << c.preference;
        EXPECT_FALSE(controls->steeringWheel->object().activeSelf()) << c.preference;
        EXPECT_NEAR((controls->brakeButton->transform().position() - c.brakeAt).length(), 0, 1e-6) << c.preference;
        EXPECT_NEAR(car->steerInput, c.steerFromTilt, 1e-9) << c.preference;
    }

    // The wheel layout, which only the settings or a scene button choose.
    controls->setMobileController(2);
    run(0.1);
    EXPECT_TRUE(controls->steeringWheel->object().activeSelf());
    EXPECT_FALSE(shown(controls->leftButton));
    EXPECT_TRUE(shown(controls->nitrousButton)) << "a car with nitrous shows its button in every layout";
    // The number lies outside the three layouts, so the wheel chosen just before has to remain.
    controls->setMobileController(7);
    EXPECT_EQ(settings.mobileController, MC::SteeringWheel) << "an unknown layout is ignored";

    // Changed on a running car, so the controls must look at the car's tuning again and not only
    // when they are set up.
    car->tuning.useNitrous = false;
    for (int layout : {0, 1, 2}) {
        controls->setMobileController(layout);
        engine.runFrame();
        EXPECT_FALSE(shown(controls->nitrousButton)) << "no nitrous, no button, layout " << layout;
    }
}

TEST_F(MobileControls, TheKeyboardHoldsTheSameButtons) {
    Ref<ControlButton> DrivingControls::*const gas = &DrivingControls::gasButton;
    // Each row ties a key to the button it should hold and to a test of the car's input, so the
    // whole way from key to car is covered.
    const struct Case {
        Key key;
        Ref<ControlButton> DrivingControls::*button;
        std::function<bool(const CarController&)> reached;
    } cases[] = {
        {Key::W, gas, [](const CarController& c) { return c.gasInput == 1; }},
        {Key::UpArrow, gas, [](const CarController& c) { return c.gasInput == 1; }},
        {Key::S, &DrivingControls::brakeButton, [](const CarController& c) { return c.brakeInput == 1; }},
        {Key::A, &DrivingControls::leftButton, [](const CarController& c) { return c.steerInput == -1; }},
        {Key::RightArrow, &DrivingControls::rightButton,
         [](const CarController& c) { return c.steerInput == 1; }},
        {Key::F, &DrivingControls::nitrousButton,
         [](const CarController& c) { return c.boostInput == 2.5 && c.gasInput == 1; }},
        {Key::K, &DrivingControls::headLightsButton,
         [](const CarController& c) { return c.highBeamHeadLightsOn; }},
    };
    for (const Case& c : cases) {
        const int k = static_cast<int>(c.key);
        ScriptedInput::keyDown(c.key);
        run(kSettle);
        ControlButton& button = *(controls->*c.button);
        EXPECT_TRUE(button.isHeld()) << k;
        // A key holds the button without setting the finger flag, which is why held and pressing
        // are asked separately.
        EXPECT_FALSE(button.pressing) << "no finger on it: " << k;
        EXPECT_EQ(button.input, 1.0) << k;
        EXPECT_TRUE(c.reached(*car)) << k;
        ScriptedInput::keyUp(c.key);
        run(kSettle);
        EXPECT_EQ(button.input, 0.0) << k;
        // The same condition must be false after release, so a predicate that is true without the
        // key cannot pass unnoticed.
        EXPECT_FALSE(c.reached(*car)) << k;
    }
}

/// With a saved game of its own, for the tests that change bindings and settings.
class BoundControls : public MobileControls {
protected:
    // A member, so it is in place before SetUp runs and the HUD and the car already start on the
    // temporary store.
    testsupport::TempPrefs prefs;
    // Looks at the image, not the object: a hidden pedal stays active and goes on carrying keys,
    // and only its drawing is switched off.
    bool drawn(const Ref<ControlButton>& b) const { return b->getComponent<Image>()->enabled(); }
};

TEST_F(BoundControls, AReboundKeyDrivesAndTheOldOneNoLonger) {
    // Sets the action's keys anew instead of adding one, so W loses its effect.
    kit::ControlBindings::setKeys(kit::ControlAction::Gas, {Key::I});
    ScriptedInput::keyDown(Key::W);
    run(kSettle);
    EXPECT_EQ(car->gasInput, 0.0) << "W is no longer bound";
    ScriptedInput::keyUp(Key::W);
    ScriptedInput::keyDown(Key::I);
    run(kSettle);
    EXPECT_EQ(car->gasInput, 1.0);
    ScriptedInput::keyUp(Key::I);
}

TEST_F(BoundControls, ThePedalsHideWhileAKeyDrivesAndComeBackAtATouch) {
    ASSERT_TRUE(controls->touchControlsShown());
    ScriptedInput::keyDown(Key::W);
    run(kSettle);
    // Shown or hidden follows the last kind of input used, not whether something is held at the
    // moment.
    EXPECT_FALSE(controls->touchControlsShown());
    EXPECT_FALSE(drawn(controls->gasButton));
    EXPECT_FALSE(drawn(controls->leftButton));
    EXPECT_EQ(car->gasInput, 1.0) << "hidden, the pedal still carries the key";
    ScriptedInput::keyUp(Key::W);
    run(kSettle);
    EXPECT_FALSE(controls->touchControlsShown()) << "letting go does not bring them back";

    // The touch need not land on a pedal; it lasts a few frames so that the controls see it both
    // held and lifted.
    ScriptedInput::touchDown(0, {5, 5});
    run(0.1);
    ScriptedInput::touchUp(0, {5, 5});
    run(0.1);
    EXPECT_TRUE(controls->touchControlsShown());
    EXPECT_TRUE(drawn(controls->gasButton));
}

TEST_F(BoundControls, ThePlayerCanKeepThePedalsHidden) {
    // Changed while the HUD is running, so the setting has to be noticed without building the
    // controls again.
    Prefs::setInt(DrivingControls::kHideTouchControlsKey, 1);
    run(0.1);
    EXPECT_FALSE(drawn(controls->brakeButton));
    // The same touch that brings the pedals back in the test above, here with the player's choice
    // standing against it.
    ScriptedInput::touchDown(0, {5, 5});
    run(0.1);
    ScriptedInput::touchUp(0, {5, 5});
    run(0.1);
    EXPECT_FALSE(controls->touchControlsShown()) << "a touch does not bring them back";
}

TEST_F(MobileControls, AFingerOnTheGasPedalDrivesAsTheKeyDoes) {
    // Screen positions are right only after a layout pass, and the finger is aimed with them.
    Ui::layout();
    const Vec2 pedal = controls->gasButton->getComponent<RectTransform>()->screenRect().center();
    ScriptedInput::touchDown(0, pedal);
    run(kSettle);
    // A real touch goes through the UI to the button and sets the finger flag, which a key leaves
    // alone.
    EXPECT_TRUE(controls->gasButton->pressing);
    EXPECT_EQ(car->gasInput, 1.0);
    ScriptedInput::touchUp(0, pedal);
    run(kSettle);
    EXPECT_EQ(car->gasInput, 0.0);
}

// A key read in one frame acts on the tyres in the very next physics step: the button's
// ramp, the mix into the car's inputs and the wheels' commands happen in that order, in
// frames that follow each other without a frame in between.
TEST_F(MobileControls, AKeyReadInAFrameReachesTheWheelsInTheNextPhysicsStep) {
    // Each response is written so that it grows when the key works; steering left therefore
    // negates the angle.
    const struct Case {
        Key key;
        const char* what;
        std::function<double(const CarWheel&)> response;
        double clearly;  // the least change that counts as a response
    } cases[] = {
        {Key::D, "steers right", [](const CarWheel& w) { return w.steerAngle(); }, 0.5},       // degrees
        {Key::LeftArrow, "steers left", [](const CarWheel& w) { return -w.steerAngle(); }, 0.5},
        {Key::S, "brakes", [](const CarWheel& w) { return w.brakeTorque(); }, 100},            // N m
    };
    for (const Case& c : cases) {
        // SetUp's HUD and car go with the old world. The controls are looked up again below, but
        // the fixture's car pointer is not renewed, so this test uses its own parts.
        engine.clearWorld();
        flatRoad();
        SceneObject* hud = instantiate(TemplateRef{"templates/KX_GameplayCanvas"});
        ASSERT_NE(hud, nullptr);
        controls = hud->findChild("DrivingControls")->getComponent<DrivingControls>();
        controls->settingsInstance = &settings;
        controls->steeringWheel->settingsInstance = &settings;
        // This car keeps its wheels, unlike the one from SetUp, because steering angle and brake
        // torque are read from them.
        CarParts parts =
            makeCar({.canControl = true, .tune = [this](CarController& car) { car.settingsInstance = &settings; }});
        VehicleSceneManager::instance()->setPlayer(parts.car);
        // Lets the car come to rest on the road, so its settling does not mix with the responses
        // measured.
        run(1.0);
        // Above the minimum speed, where the brake acts.
        parts.body->setVelocity(Vec3(0, 0, 40 / 3.6));
        engine.runFrame();
        const CarWheel& frontLeft = *parts.wheels[0];
        // Taken after a frame at speed and just before the key, so only the change caused by the
        // key is compared.
        const double before = c.response(frontLeft);

        ScriptedInput::keyDown(c.key);
        engine.runFrame();  // its physics step comes before the key is read
        // Keeps the setup honest: if the wheels answered this early, the next check would not show
        // which step carried the key.
        EXPECT_LT(c.response(frontLeft) - before, c.clearly) << c.what << ": the step before the read";
        engine.runFrame();  // one physics step
        // The button has ramped for only a frame or two at 0.06 each, so the thresholds ask for a
        // small but distinct change, far from full lock.
        EXPECT_GT(c.response(frontLeft) - before, c.clearly) << c.what << " in the next physics step";
        ScriptedInput::keyUp(c.key);
    }
}

// Uses a bare engine without a car. Components are registered first, since the template can be
// built only from types the engine knows.
TEST(MobileControlsLabel, ShowsTheLevelsLengthInKilometres) {
    app::registerGameComponents();
    engine::Engine engine;
    SceneObject* hud = instantiate(TemplateRef{"templates/KX_GameplayCanvas"});
    ASSERT_NE(hud, nullptr);
    Text* td = hud->findChild("DistancePanel/TD")->getComponent<Text>();
    SceneObject& finish = createObject("Finish");
    // The label finds the finish by this tag, and it must stand before the first frame, in which
    // the text is written. 6000 m along z reads as 6 Km.
    finish.setTag("TagMissionCompleted");
    finish.transform().setPosition({0, 0, 6000});
    engine.runFrame();
    EXPECT_EQ(td->text, "6 Km");
}

TEST(MobileControlsLabel, KeepsItsTextWithoutAFinishLine) {
    app::registerGameComponents();
    engine::Engine engine;
    SceneObject* hud = instantiate(TemplateRef{"templates/KX_GameplayCanvas"});
    ASSERT_NE(hud, nullptr);
    Text* td = hud->findChild("DistancePanel/TD")->getComponent<Text>();
    // A text of the test's own, so the check does not depend on what the template holds.
    td->text = "before";
    engine.runFrame();
    EXPECT_EQ(td->text, "before");
}

// A gamepad on the same controls: each pad button or axis holds the button the matching key
// holds, and the car gets the same inputs either way.
class GamepadControls : public MobileControls {
protected:
    void SetUp() override {
        // The pad joins a HUD that is already running with the player car in place; the extra
        // frame lets the input system take it in.
        MobileControls::SetUp();
        ASSERT_TRUE(ScriptedInput::attachPad());
        engine.runFrame();
    }

    /// What a held control does: the on-screen button's state and the car's raw inputs.
    struct Seen {
        bool held, finger;
        double input, gas, brake, steer, boost;
        bool horn;
        // Compares every field exactly. That works because both snapshots are taken after the
        // ramps have ended, at their limits.
        bool operator==(const Seen&) const = default;
    };
    Seen seen(const ControlButton& b) const {
        // Filled by position, so the order has to match the fields of Seen.
        return {b.isHeld(),       b.pressing,      b.input,           car->gasInput, car->brakeInput,
                car->steerInput, car->boostInput, car->highBeamHeadLightsOn};
    }
};

TEST_F(GamepadControls, PressTheSameOnScreenButtonsAsTheKeyboard) {
    using B = Ref<ControlButton> DrivingControls::*;
    // isAxis decides which of the two pad fields counts; the other is left at its default. Stick
    // directions need a sign in value, left being -1.
    const struct Case {
        const char* what;
        B button;
        Key key;
        bool isAxis;
        PadButton padButton;
        PadAxis axis;
        double value;
    } cases[] = {
        {"A: gas", &DrivingControls::gasButton, Key::W, false, PadButton::A, {}, 0},
        {"right trigger: gas", &DrivingControls::gasButton, Key::UpArrow, true, {}, PadAxis::RightTrigger, 1},
        {"stick up: gas", &DrivingControls::gasButton, Key::W, true, {}, PadAxis::LeftY, 1},
        {"B: brake", &DrivingControls::brakeButton, Key::S, false, PadButton::B, {}, 0},
        {"left trigger: brake", &DrivingControls::brakeButton, Key::DownArrow, true, {}, PadAxis::LeftTrigger, 1},
        {"pad left: left", &DrivingControls::leftButton, Key::A, false, PadButton::DPadLeft, {}, 0},
        {"stick left: left", &DrivingControls::leftButton, Key::LeftArrow, true, {}, PadAxis::LeftX, -1},
        {"pad right: right", &DrivingControls::rightButton, Key::D, false, PadButton::DPadRight, {}, 0},
        {"stick right: right", &DrivingControls::rightButton, Key::RightArrow, true, {}, PadAxis::LeftX, 1},
        {"X: nitrous", &DrivingControls::nitrousButton, Key::F, false, PadButton::X, {}, 0},
        {"right shoulder: nitrous", &DrivingControls::nitrousButton, Key::F, false, PadButton::RightShoulder, {}, 0},
        {"Y: horn", &DrivingControls::headLightsButton, Key::K, false, PadButton::Y, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ControlButton& button = *(controls->*c.button);

        // The key goes first and sets the standard. It is let go and the ramp runs out before the
        // pad is touched, so the pad cannot pass on what the key left behind.
        ScriptedInput::keyDown(c.key);
        run(kSettle);
        const Seen byKey = seen(button);
        ScriptedInput::keyUp(c.key);
        run(kSettle);
        EXPECT_FALSE(button.isHeld());

        if (c.isAxis) ScriptedInput::padAxis(c.axis, c.value);
        else ScriptedInput::padButton(c.padButton, true);
        // A trigger or stick at full value ramps the button just as a key does, so it needs the
        // same time to settle.
        run(kSettle);
        const Seen byPad = seen(button);
        if (c.isAxis) ScriptedInput::padAxis(c.axis, 0);
        else ScriptedInput::padButton(c.padButton, false);
        run(kSettle);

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
    // The stick acts as an on-off switch here: even at 0.45 no part of its value reaches the
    // steering.
    for (double x : {0.15, 0.45}) {
        ScriptedInput::padAxis(PadAxis::LeftX, x);
        run(kSettle);
        EXPECT_FALSE(controls->rightButton->isHeld()) << x;
        EXPECT_EQ(car->steerInput, 0.0) << x;
    }
    // Together with 0.45 above, this places the switching point around the middle of the travel.
    ScriptedInput::padAxis(PadAxis::LeftX, 0.55);
    run(kSettle);
    EXPECT_TRUE(controls->rightButton->isHeld()) << "past half way the button is held";
}

}  // namespace

}  // namespace vehicle
