#pragma once
// Keys, axes, touches, tilt, the back key and gamepads.
//
// Input is read from SDL's event queue at the start of every frame, with a window
// or headless. Scripted input (tests, the autopilot) pushes events into the same
// queue, so it takes exactly the path a player's presses take. States change only
// between frames: a key pressed during a frame reads as "down" for the whole next one.
//
// Touch positions are in drawable pixels, origin bottom-left, y up (like Window).
// On a desktop the left mouse button acts as a touch (finger 0) while no real
// finger is down, and the steering keys or the left stick tilt the accelerometer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"

namespace engine {

enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

template <>
struct EnumNames<Key> {
    static constexpr std::array names{
        "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
        "Alpha7", "Alpha8", "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "LeftArrow", "RightArrow",
        "UpArrow", "DownArrow", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    /// Stable for the finger's whole contact; the mouse is finger 0.
    int fingerId = 0;
    /// Drawable pixels, origin bottom-left.
    Vec2 position;
    /// Movement since the previous frame, pixels.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// Gamepad buttons and axes, named after their place on an Xbox-style pad.
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight, Count };

template <>
struct EnumNames<PadButton> {
    static constexpr std::array names{"A",           "B",             "X",      "Y",        "Back",      "Start",
                                      "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

struct Input {
    /// The key is held this frame.
    static bool getKey(Key key);
    /// The key went down since the previous frame.
    static bool getKeyDown(Key key);
    /// The key went up since the previous frame.
    static bool getKeyUp(Key key);
    /// Any key went down since the previous frame.
    static bool anyKeyDown();

    /// "Horizontal" (A/D, arrows, left stick x) or "Vertical" (W/S, arrows, left
    /// stick y, triggers), -1..1, smoothed: it moves towards the pressed direction at
    /// 3 per second, back to 0 at 3 per second, and snaps to 0 on a reversal.
    /// An unknown axis name reads 0 (and logs once).
    static double getAxis(std::string_view name);
    /// The same without smoothing: -1, 0 or 1 from keys, the stick value from a pad.
    static double getAxisRaw(std::string_view name);

    /// Fingers on the screen this frame, including those that ended during it.
    static int touchCount();
    static const Touch& touch(int index);
    static const std::vector<Touch>& touches();

    /// Mouse position in drawable pixels (bottom-left origin) and buttons (0 left, 1 right, 2 middle).
    static Vec2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);

    /// Gravity as the device's accelerometer reads it, in g. Flat on its back a phone
    /// reads (0, 0, -1); tilting it to the right makes x positive.
    static Vec3 acceleration();
    /// The device has a tilt sensor, so tilt steering can be offered. A headless engine
    /// counts as having one: scripted tilt stands in for the sensor there.
    static bool hasAccelerometer();
    /// The device's back key (Escape on a desktop) went down since the previous frame.
    static bool backKeyDown();

    static int gamepadCount();
    /// Button of the first connected pad; false without one.
    static bool getPadButton(PadButton button);
    /// Axis of the first connected pad: sticks -1..1 (y up positive), triggers 0..1.
    static double getPadAxis(PadAxis axis);
};

/// Typed text for a text field, apart from the keys: what the keyboard layout makes of the
/// keys pressed (SDL's text input; a phone shows its keyboard while it runs). It runs only
/// while a field asks for it, and is never part of an InputRecording: a replay holds keys,
/// not the text of a menu.
struct TextInput {
    /// Starts or stops taking typed text; stopped when the engine starts.
    static void start();
    static void stop();
    static bool isActive();
    /// The text typed since the previous frame (UTF-8); empty while stopped.
    static const std::string& typed();
};

/// Input that tests and the autopilot drive. Each call pushes an event into SDL's
/// queue (or sets the state of a virtual pad, which SDL reads when it fills the queue);
/// the game sees it from the next frame on, exactly like a player's input.
struct ScriptedInput {
    static void keyDown(Key key);
    static void keyUp(Key key);
    /// A finger at drawable pixel `position` (bottom-left origin).
    static void touchDown(int fingerId, Vec2 position);
    static void touchMove(int fingerId, Vec2 position);
    static void touchUp(int fingerId, Vec2 position);
    static void mouseMove(Vec2 position);
    static void mouseButton(int button, bool down, Vec2 position);
    /// Sets the tilt that acceleration() reports (x and y in g; z follows from them).
    static void tilt(double x, double y = 0.0);
    /// Ends a scripted tilt, handing the accelerometer back to the device or the keys.
    static void releaseTilt();
    /// Text typed on the keyboard, as the layout made it (seen only while TextInput runs).
    static void typeText(std::string_view text);

    /// Plugs in a virtual gamepad (an SDL virtual joystick that SDL treats as a game
    /// controller), as a player plugs in a real one; the game sees it from the next frame.
    /// Starts SDL's game-controller support in a headless engine on first use. One virtual
    /// pad at a time; false (and a log line) when SDL cannot make one.
    static bool attachPad();
    /// Unplugs the virtual pad; the game sees it gone from the next frame.
    static void detachPad();
    /// Presses or releases a button of the virtual pad (nothing without one).
    static void padButton(PadButton button, bool down);
    /// Moves an axis of the virtual pad: sticks -1..1 with y up positive, triggers 0..1.
    static void padAxis(PadAxis axis, double value);
};

/// A run's input kept frame by frame, and played back into a later run. A frame is the
/// whole input state that the calls of Input read (keys, axes, touches, mouse, tilt, pad),
/// so a run handed the recorded frames, with the same seed and frame times, takes exactly
/// the same path as the recorded one. Costs a few bytes per frame while input stays still
/// and up to a few hundred while fingers move.
struct InputRecording {
    /// Keeps every frame's input from the next frame on, dropping whatever was kept before.
    static void start();
    /// The frames kept so far, as bytes to store; empty while nothing records.
    static std::string frames();
    static void stop();
    /// From the next frame on, each frame's input is the next of `frames` instead of the
    /// devices' and scripted input's (which are drained and dropped); past the last frame
    /// nothing is held. Empty when playback started, otherwise what is wrong with the frames
    /// (nothing is played then).
    static std::string play(std::string_view frames);
    /// Frames are left to play.
    static bool playing();
    static int64_t framesLeft();
    /// Keys pressed on the keyboard while frames play, which the game does not see (a
    /// replay viewer's own keys), since the last call; with `poll` it first handles the
    /// window's waiting events without running a frame (for a viewer that stands still).
    static std::vector<Key> keysPressedWhilePlaying(bool poll = false);
    /// Hands input back to the devices.
    static void stopPlaying();
};

}  // namespace engine
