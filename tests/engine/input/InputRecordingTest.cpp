// A run's input kept frame by frame reads back the same in a later run, and the keyboard
// stays the viewer's own while frames play.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace {

using engine::Input;
using engine::InputRecording;
using engine::Key;
using engine::ScriptedInput;

/// Everything the game can read of this frame's input, as text to compare.
std::string inputNow() {
    std::ostringstream s;
    // 17 significant digits are enough to tell any two doubles apart, so equal text means equal
    // values; fewer digits could hide a small difference.
    s.precision(17);
    // Key values are taken to run from 0 up to Key::Count without gaps. Each key adds three
    // digits: held, went down, went up.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        s << Input::getKey(key) << Input::getKeyDown(key) << Input::getKeyUp(key);
    }
    s << " " << Input::getAxis("Horizontal") << " " << Input::getAxis("Vertical") << " " << Input::getAxisRaw("Vertical");
    for (const engine::Touch& t : Input::touches())
        s << " t" << t.fingerId << ":" << t.position.x << "," << t.position.y << "," << t.deltaPosition.x << ","
          << static_cast<int>(t.phase);
    const engine::Vec3 a = Input::acceleration();
    s << " m" << Input::mousePosition().x << "," << Input::getMouseButton(0) << " a" << a.x << "," << a.y << "," << a.z;
    return s.str();
}

/// Keys, a finger's drag, the mouse and a tilt, spread over 40 frames.
void script(int frame) {
    // Called with the frame's index just before runFrame, so what case 2 queues is first seen in
    // the text stored at recorded[2].
    switch (frame) {
        case 2: ScriptedInput::keyDown(Key::W); break;
        case 5: ScriptedInput::keyDown(Key::D); break;
        // One key goes up and the opposite one down before the same frame, so the recording has to
        // carry a reversal of the horizontal axis.
        case 9: ScriptedInput::keyUp(Key::D); ScriptedInput::keyDown(Key::A); break;
        case 12: ScriptedInput::touchDown(1, {100, 200}); break;
        case 13: ScriptedInput::touchMove(1, {140, 210}); break;
        case 15: ScriptedInput::touchUp(1, {150, 215}); break;
        case 18: ScriptedInput::mouseButton(0, true, {300, 300}); break;
        case 19: ScriptedInput::mouseButton(0, false, {310, 300}); break;
        case 22: ScriptedInput::tilt(0.3, 0.1); break;
        case 25: ScriptedInput::keyDown(Key::Space); ScriptedInput::keyUp(Key::Space); break;  // within one frame
        case 30: ScriptedInput::releaseTilt(); ScriptedInput::keyUp(Key::A); ScriptedInput::keyUp(Key::W); break;
        default: break;
    }
}

TEST(InputRecording, PlayedBackFramesReadExactlyAsTheRecordedOnes) {
    std::vector<std::string> recorded;
    std::string frames;
    {
        // The inner block destroys this engine before the second one is built, so the playback
        // can't lean on input state left in it. Only the two strings of results declared outside
        // carry over.
        engine::Engine engine;
        // Started before the first frame so that the recording and the list of texts both cover
        // the same 40 frames.
        InputRecording::start();
        for (int f = 0; f < 40; ++f) {
            script(f);
            engine.runFrame();
            recorded.push_back(inputNow());
        }
        frames = InputRecording::frames();
        InputRecording::stop();
    }
    engine::Engine engine;
    ASSERT_EQ(InputRecording::play(frames), "");
    // script() is not called in this loop, so the matching values can come only from the
    // recording.
    for (int f = 0; f < 40; ++f) {
        // The devices (here scripted input) are not heard while frames play.
        if (f == 3) ScriptedInput::keyDown(Key::S);
        engine.runFrame();
        EXPECT_EQ(inputNow(), recorded[static_cast<size_t>(f)]) << "frame " << f + 1;
    }
    // Playback ends by itself once the 40 recorded frames are used up; nothing here stops it.
    EXPECT_FALSE(InputRecording::playing());
    engine.runFrame();
    EXPECT_FALSE(Input::getKey(Key::W)) << "past the last frame nothing is held";
    EXPECT_EQ(InputRecording::keysPressedWhilePlaying(), std::vector<Key>{Key::S})
        << "the keys pressed meanwhile are the viewer's";
}

TEST(InputRecording, AFrameWhereNothingChangedCostsOneByte) {
    engine::Engine engine;
    InputRecording::start();
    engine.runFrame();
    // The size after one frame serves as the base, so whatever the recording writes at its start
    // does not enter the count.
    const size_t first = InputRecording::frames().size();
    engine.runFrames(9);
    EXPECT_EQ(InputRecording::frames().size(), first + 9);
    ScriptedInput::keyDown(Key::Q);
    engine.runFrame();
    // A tenth idle frame would bring the size to exactly first + 10, so anything above that is the
    // cost of the key.
    EXPECT_GT(InputRecording::frames().size(), first + 10) << "a key going down is kept";
}

}  // namespace
