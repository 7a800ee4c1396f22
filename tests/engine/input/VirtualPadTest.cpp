// A virtual pad that tests plug in: SDL treats it as a game controller, so its buttons and
// axes reach the game through the same path a real pad's take, in a headless engine too.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/input.h"

namespace {

using engine::Input;
using engine::PadAxis;
using engine::PadButton;
using engine::ScriptedInput;

// A virtual SDL controller is attached before each test, and the tests set its buttons and axes
// and read them back through Input. Changes to the pad, including plugging it in or out, show only
// after the next runFrame, which is why SetUp runs one frame itself. Readings are checked both
// directly, per button and axis, and through the driving axes and the back key they feed.
// Detaching must bring the readings back to rest, and a second pad must work beside the first and
// without it. The last test does without the fixture, since it needs two engines in turn.
struct VirtualPad : ::testing::Test {
    engine::Engine engine;
    void SetUp() override {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // without its pad.
        ASSERT_TRUE(ScriptedInput::attachPad()) << SDL_GetError();
        engine.runFrame();
    }
};

TEST_F(VirtualPad, IsSeenAsAControllerFromTheNextFrame) {
    EXPECT_EQ(Input::gamepadCount(), 1);
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << "the headless engine started pad support";
    ScriptedInput::detachPad();
    engine.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_FALSE(Input::getPadButton(PadButton::A));
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftX), 0.0);
    ASSERT_TRUE(ScriptedInput::attachPad()) << "a pad can be plugged in again";
    engine.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 1);
    // Being counted doesn't prove that the new pad is read, so a button is pressed on it as well.
    ScriptedInput::padButton(PadButton::A, true);
    engine.runFrame();
    EXPECT_TRUE(Input::getPadButton(PadButton::A)) << "the pad plugged in again is read";
}

TEST_F(VirtualPad, EveryButtonReadsAsItself) {
    for (int i = 0; i < static_cast<int>(PadButton::Count); ++i) {
        const auto button = static_cast<PadButton>(i);
        ScriptedInput::padButton(button, true);
        EXPECT_FALSE(Input::getPadButton(button)) << "nothing changes between frames: " << i;
        engine.runFrame();
        // Reading every button after each press also catches two buttons that are swapped or that
        // share one input.
        for (int j = 0; j < static_cast<int>(PadButton::Count); ++j)
            EXPECT_EQ(Input::getPadButton(static_cast<PadButton>(j)), i == j) << "pressed " << i << ", read " << j;
        ScriptedInput::padButton(button, false);
        engine.runFrame();
        EXPECT_FALSE(Input::getPadButton(button)) << i;
    }
}

TEST_F(VirtualPad, AxesKeepTheirRangesAndDirections) {
    // Each row holds an axis, the value fed in and the value expected back. Sticks cover -1 to 1
    // and triggers 0 to 1; the last row feeds 3 and expects it to be cut to 1.
    const struct Case {
        PadAxis axis;
        double value, read;
    } cases[] = {
        {PadAxis::LeftX, 1, 1},         {PadAxis::LeftX, -1, -1},      {PadAxis::LeftX, 0.5, 0.5},
        {PadAxis::LeftY, 1, 1},         {PadAxis::RightY, -0.25, -0.25}, {PadAxis::RightX, 0.75, 0.75},
        {PadAxis::LeftTrigger, 1, 1},   {PadAxis::RightTrigger, 0.5, 0.5}, {PadAxis::RightTrigger, 0, 0},
        {PadAxis::LeftX, 3, 1},
    };
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftTrigger), 0.0) << "triggers rest at 0";
    EXPECT_EQ(Input::getPadAxis(PadAxis::RightTrigger), 0.0);
    for (const Case& c : cases) {
        ScriptedInput::padAxis(c.axis, c.value);
        engine.runFrame();
        // SDL carries an axis as a 16-bit integer, so 0.5 comes back as roughly 16383 / 32767 =
        // 0.49998; the tolerance allows for that.
        EXPECT_NEAR(Input::getPadAxis(c.axis), c.read, 1e-3) << int(c.axis) << " set to " << c.value;
        ScriptedInput::padAxis(c.axis, 0);
        engine.runFrame();
    }
}

TEST_F(VirtualPad, TheStickAndTriggersDriveTheAxesAndBackIsTheBackKey) {
    ScriptedInput::padAxis(PadAxis::LeftX, -0.8);
    ScriptedInput::padAxis(PadAxis::RightTrigger, 1);
    engine.runFrame();
    EXPECT_NEAR(Input::getAxisRaw("Horizontal"), -0.8, 1e-3);
    EXPECT_NEAR(Input::getAxisRaw("Vertical"), 1, 1e-3) << "the right trigger is the gas";
    ScriptedInput::padAxis(PadAxis::LeftX, 0.1);  // inside the stick's dead zone
    // Both triggers feed the vertical axis, so the right one is let go for the -1 to come from the
    // left one alone.
    ScriptedInput::padAxis(PadAxis::RightTrigger, 0);
    ScriptedInput::padAxis(PadAxis::LeftTrigger, 1);
    engine.runFrame();
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0);
    EXPECT_NEAR(Input::getAxisRaw("Vertical"), -1, 1e-3) << "the left trigger brakes";

    ScriptedInput::padButton(PadButton::B, true);
    engine.runFrame();
    EXPECT_TRUE(Input::backKeyDown());
    engine.runFrame();
    EXPECT_FALSE(Input::backKeyDown()) << "once per press";
}

TEST_F(VirtualPad, ASecondPadWorksAndKeepsWorkingWhenTheFirstIsUnplugged) {
    // A second pad plugged in by hand, as a player's second controller would be.
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a descriptor whose version field doesn't match its own. The fields not set here
    // stay zero from the braces above.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // The D-pad's right button is the last one wanted, and its value counts from 0, so the count
    // is one more: 14 + 1 = 15.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    // One bit for each button present: 15 buttons give 0x7FFF. The axis mask is made the same way,
    // 0x3F for six axes.
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.name = "Second pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The index from attaching is only a place in SDL's device list. Setting the virtual state
    // needs an open handle, which the test must close itself.
    SDL_Joystick* second = SDL_JoystickOpen(device);
    ASSERT_NE(second, nullptr) << SDL_GetError();
    engine.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 2);

    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    engine.runFrame();
    EXPECT_TRUE(Input::getPadButton(PadButton::X)) << "either pad's press counts";
    EXPECT_NEAR(Input::getPadAxis(PadAxis::LeftX), 1.0, 1e-3);

    // X was pressed on the second pad and is not pressed again, so its reading has to survive the
    // removal of the first pad.
    ScriptedInput::detachPad();
    engine.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 1);
    EXPECT_TRUE(Input::getPadButton(PadButton::X)) << "the pad still plugged in goes on working";

    // The id is read before closing, as the handle can't be used afterwards. It also stays the
    // same when the device list shifts, unlike the index, which may have changed when the first
    // pad went away.
    const SDL_JoystickID id = SDL_JoystickInstanceID(second);
    SDL_JoystickClose(second);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    engine.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_FALSE(Input::getPadButton(PadButton::X));
}

TEST(VirtualPadAcrossEngines, ANewEngineStartsWithoutThePad) {
    {
        engine::Engine first;
        ASSERT_TRUE(ScriptedInput::attachPad());
        ScriptedInput::padButton(PadButton::A, true);
        first.runFrame();
        // Shows that the button really was down in the first engine; without this the final checks
        // could pass for no reason.
        ASSERT_TRUE(Input::getPadButton(PadButton::A));
    }
    engine::Engine second;
    second.runFrame();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_FALSE(Input::getPadButton(PadButton::A));
}

}  // namespace
