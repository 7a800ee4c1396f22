// Scripted input takes the path a player's input takes: through SDL's event queue into
// the next frame's state.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {

using engine::Input;
using engine::Key;
using engine::ScriptedInput;

// The tests queue keys, touches, mouse buttons, tilts and window events, run a frame, and read the
// result through Input or a subscriber. Queued input shows only after the next runFrame, so every
// check of new input needs a frame before it. Down and up readings last for one frame, while held
// keys and unfinished touches stay until released. The fixture gives each test its own engine; the
// last test builds two in turn to check that input does not pass from one to the other.
struct InputFixture : ::testing::Test {
    engine::Engine engine;
};

TEST_F(InputFixture, KeysReadDownHeldAndUpOnTheirFrames) {
    ScriptedInput::keyDown(Key::Space);
    EXPECT_FALSE(Input::getKey(Key::Space)) << "nothing changes between frames";
    engine.runFrame();
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
    EXPECT_TRUE(Input::getKey(Key::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    engine.runFrame();
    EXPECT_FALSE(Input::getKeyDown(Key::Space));
    EXPECT_TRUE(Input::getKey(Key::Space));
    ScriptedInput::keyUp(Key::Space);
    engine.runFrame();
    EXPECT_TRUE(Input::getKeyUp(Key::Space));
    EXPECT_FALSE(Input::getKey(Key::Space));
    engine.runFrame();
    EXPECT_FALSE(Input::getKeyUp(Key::Space));

    ScriptedInput::keyDown(Key::Escape);
    engine.runFrame();
    EXPECT_TRUE(Input::backKeyDown());
    engine.runFrame();
    EXPECT_FALSE(Input::backKeyDown());
}

TEST_F(InputFixture, AxesRampSnapOnReversalAndFallBack) {
    ScriptedInput::keyDown(Key::D);
    engine.runFrames(10);  // 10 frames of 1/60 s at 3 per second
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5, 1e-9);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0);
    // Twenty more frames at 0.05 each would bring the axis to 1.5, so the exact 1.0 shows that the
    // ramp is capped.
    engine.runFrames(20);
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.0);
    ScriptedInput::keyUp(Key::D);
    ScriptedInput::keyDown(Key::LeftArrow);
    // The reversal drops the value from 1 to 0 and adds one step of 3/60 the other way within the
    // same frame, hence -0.05.
    engine.runFrame();
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.05, 1e-9) << "through zero at once, then on";
    ScriptedInput::keyUp(Key::LeftArrow);
    // One step of 0.05 is enough to come back to zero. The further frames show that the axis stays
    // there and doesn't swing past it.
    engine.runFrames(5);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0);
    ScriptedInput::keyDown(Key::W);
    engine.runFrames(2);
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.1, 1e-9);
    // An axis name the input doesn't know reads as 0 and is not an error.
    EXPECT_EQ(Input::getAxis("Sideways"), 0.0);
}

TEST_F(InputFixture, TouchesBeginMoveAndEnd) {
    ScriptedInput::touchDown(7, {100, 200});
    engine.runFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::touch(0).fingerId, 0) << "fingers are numbered from 0";
    EXPECT_NEAR(Input::touch(0).position.x, 100, 1e-3);
    EXPECT_NEAR(Input::touch(0).position.y, 200, 1e-3);
    ScriptedInput::touchDown(8, {900, 300});
    // Finger 7 went down at x = 100, so moving to 130 gives a delta of 30 for this frame.
    ScriptedInput::touchMove(7, {130, 190});
    engine.runFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).phase, engine::TouchPhase::Moved);
    EXPECT_NEAR(Input::touch(0).deltaPosition.x, 30, 1e-3);
    EXPECT_EQ(Input::touch(1).fingerId, 1);
    // No touch event comes in before this frame, so a finger that is still down turns Stationary.
    engine.runFrame();
    EXPECT_EQ(Input::touch(0).phase, engine::TouchPhase::Stationary);
    ScriptedInput::touchUp(7, {130, 190});
    engine.runFrame();
    EXPECT_EQ(Input::touch(0).phase, engine::TouchPhase::Ended);
    // An ended touch is listed for one frame and then dropped. The second finger moves from index
    // 1 to index 0 but keeps its fingerId of 1, so a finger must be followed by its id and not by
    // its index.
    engine.runFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).fingerId, 1);

    // A tap within one frame still shows its beginning and its end.
    ScriptedInput::touchDown(9, {50, 50});
    ScriptedInput::touchUp(9, {50, 50});
    engine.runFrame();
    // Index 1, because the finger scripted as 8 is still down and holds index 0. The end of the
    // tap is held back to the following frame, or its beginning would never be seen.
    EXPECT_EQ(Input::touch(1).phase, engine::TouchPhase::Began);
    engine.runFrame();
    EXPECT_EQ(Input::touch(1).phase, engine::TouchPhase::Ended);
}

TEST_F(InputFixture, TheMouseIsATouchAndTheTiltCanBeScripted) {
    ScriptedInput::mouseButton(0, true, {400, 300});
    engine.runFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().x, 400, 1e-9);
    EXPECT_NEAR(Input::touch(0).position.y, 300, 1e-9);
    ScriptedInput::mouseButton(0, false, {400, 300});
    engine.runFrame();
    EXPECT_EQ(Input::touch(0).phase, engine::TouchPhase::Ended);

    EXPECT_EQ(Input::acceleration().z, -1.0) << "a phone flat on its back";
    ScriptedInput::tilt(0.3);
    engine.runFrame();
    EXPECT_NEAR(Input::acceleration().x, 0.3, 1e-6);
    // The z part is worked out so that the vector keeps a length of 1: with x = 0.3 it is -sqrt(1
    // - 0.09), about -0.954.
    EXPECT_NEAR(Input::acceleration().z, -std::sqrt(1 - 0.09), 1e-6);
    // The scripted tilt has to be let go first, so that the steering key pressed next can set the
    // reading.
    ScriptedInput::releaseTilt();
    ScriptedInput::keyDown(Key::RightArrow);
    engine.runFrames(60);
    EXPECT_NEAR(Input::acceleration().x, 0.5, 1e-9) << "on a desktop the steering keys tilt the phone";
}

TEST_F(InputFixture, FocusChangesReachTheGame) {
    std::vector<bool> seen;
    engine::Window::focusChanged().subscribe([&](bool focused) { seen.push_back(focused); });
    // Two losses and one gain are queued for a single frame. The second loss changes nothing, so
    // the subscriber must hear false and true once each.
    for (Uint8 kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        SDL_PushEvent(&e);
    }
    engine.runFrame();
    EXPECT_EQ(seen, (std::vector<bool>{false, true})) << "one report per change";
    EXPECT_TRUE(engine::Window::hasFocus());
}

TEST(InputAcrossEngines, ANewEngineStartsWithoutOldInput) {
    {
        engine::Engine first;
        // No frame runs after this, so the key press is still waiting when the first engine is
        // destroyed, and the second must not pick it up.
        ScriptedInput::keyDown(Key::A);
    }
    engine::Engine second;
    second.runFrame();
    EXPECT_FALSE(Input::getKey(Key::A));
}

}  // namespace
