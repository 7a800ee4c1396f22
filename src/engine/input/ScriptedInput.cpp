// Scripted input: SDL events pushed into the queue the input system drains each frame.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/Services.h"
#include "engine/input/InputSystem.h"
#include "platform/window.h"

namespace engine {

namespace {

constexpr SDL_TouchID kScriptTouchDevice = 0x5C41;  // any id that no real screen uses

// SDL copies the event into its queue, so callers can build it on the stack.
void push(SDL_Event& e) { SDL_PushEvent(&e); }

// Only the key code is filled in; the scancode stays zero. A key that sdlFromKey() can't translate
// goes out as SDLK_UNKNOWN.
void key(Key k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlFromKey(k);
    e.key.timestamp = SDL_GetTicks();
    push(e);
}

// SDL wants finger positions as fractions of the window with y pointing down, while p is in pixels
// with y up. In a window 800 high, p.y = 200 gives 1 - 0.25 = 0.75. The max() avoids dividing by
// zero when the window has no size.
void finger(Uint32 type, int id, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = kScriptTouchDevice;
    e.tfinger.fingerId = id;
    e.tfinger.x = static_cast<float>(p.x / std::max(Window::width(), 1));
    e.tfinger.y = static_cast<float>(1.0 - p.y / std::max(Window::height(), 1));
    e.tfinger.pressure = 1.0f;
    push(e);
}

/// Window points (top-left origin) from drawable pixels (bottom-left origin).
void toWindow(Vec2 p, Sint32& x, Sint32& y) {
    // With a height of 1600 and a ratio of 2, p.y = 400 gives (1600 - 400) / 2 = 600.
    double ratio = Window::pixelRatio();
    x = static_cast<Sint32>(std::lround(p.x / ratio));
    y = static_cast<Sint32>(std::lround((Window::height() - p.y) / ratio));
}

// The two floats travel as raw bytes inside the event's pointer fields. They are not addresses:
// whoever handles the event must copy them out the same way and never follow them.
void user(int code, float a, float b) {
    SDL_Event e{};
    e.type = InputSystem::scriptedEventType();
    e.user.code = code;
    std::memcpy(&e.user.data1, &a, sizeof a);
    std::memcpy(&e.user.data2, &b, sizeof b);
    push(e);
}

}  // namespace

void ScriptedInput::keyDown(Key k) { key(k, true); }

void ScriptedInput::typeText(std::string_view text) {
    // SDL carries typed text in pieces of up to 31 bytes; a piece never splits a character.
    while (!text.empty()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back while it
        // stands on one. If a three-byte character starts at byte 30, n goes from 31 to 30 and the
        // character opens the next piece.
        size_t n = std::min<size_t>(text.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // No terminator is copied; the zeroed event supplies it, as n is at most one less than the
        // buffer.
        std::memcpy(e.text.text, text.data(), n);
        push(e);
        text.remove_prefix(n);
    }
}
void ScriptedInput::keyUp(Key k) { key(k, false); }
void ScriptedInput::touchDown(int id, Vec2 p) { finger(SDL_FINGERDOWN, id, p); }
void ScriptedInput::touchMove(int id, Vec2 p) { finger(SDL_FINGERMOTION, id, p); }
void ScriptedInput::touchUp(int id, Vec2 p) { finger(SDL_FINGERUP, id, p); }

void ScriptedInput::mouseMove(Vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    toWindow(p, e.motion.x, e.motion.y);
    push(e);
}

// Button 0 is left, 1 is right and any other number is middle. SDL counts middle before right, so
// adding one to the number would swap them.
void ScriptedInput::mouseButton(int button, bool down, Vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    toWindow(p, e.button.x, e.button.y);
    push(e);
}

// False without an input system or when attaching fails. Until a virtual pad exists, padButton()
// and padAxis() do nothing.
bool ScriptedInput::attachPad() {
    InputSystem* in = services().input;
    return in && in->attachVirtualPad();
}

void ScriptedInput::detachPad() {
    if (InputSystem* in = services().input) in->detachVirtualPad();
}

void ScriptedInput::padButton(PadButton button, bool down) {
    // Indexed by PadButton, so the rows must follow that enum's order; the assertion below checks
    // only their number. Unlike keys and touches, pad input sets the virtual joystick's state and
    // pushes no event itself.
    static constexpr SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    static_assert(std::size(kButtons) == size_t(PadButton::Count));
    InputSystem* in = services().input;
    const size_t b = static_cast<size_t>(button);
    if (!in || !in->virtualPad() || b >= std::size(kButtons)) return;
    // The virtual pad's buttons are numbered like SDL's controller buttons.
    SDL_JoystickSetVirtualButton(in->virtualPad(), kButtons[b], down ? SDL_PRESSED : SDL_RELEASED);
}

void ScriptedInput::padAxis(PadAxis axis, double value) {
    // Indexed by PadAxis in the same way, so a new axis needs its row at the matching place.
    static constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                       SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                                       SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
    static_assert(std::size(kAxes) == size_t(PadAxis::Count));
    InputSystem* in = services().input;
    const size_t a = static_cast<size_t>(axis);
    if (!in || !in->virtualPad() || a >= std::size(kAxes)) return;
    // Both branches stay within Sint16. A trigger at 0 gives -32768 and at 1 gives 32767.
    double raw;
    if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) {
        // A trigger's whole travel spans the joystick axis's range; SDL halves it back to 0..1.
        raw = SDL_JOYSTICK_AXIS_MIN + std::clamp(value, 0.0, 1.0) * (SDL_JOYSTICK_AXIS_MAX - SDL_JOYSTICK_AXIS_MIN);
    } else {
        // SDL's sticks point down for positive y; ours point up.
        const double v = std::clamp(value, -1.0, 1.0);
        // A LeftY of 1 becomes -32767. Scaling both directions by the maximum keeps the stick
        // symmetrical.
        raw = (axis == PadAxis::LeftY || axis == PadAxis::RightY ? -v : v) * SDL_JOYSTICK_AXIS_MAX;
    }
    SDL_JoystickSetVirtualAxis(in->virtualPad(), kAxes[a], static_cast<Sint16>(std::lround(raw)));
}

void ScriptedInput::tilt(double x, double y) { user(kScriptTilt, static_cast<float>(x), static_cast<float>(y)); }
// The zeros carry no meaning here: tilt(0, 0) sends the same values, and only the event code tells
// the two apart.
void ScriptedInput::releaseTilt() { user(kScriptReleaseTilt, 0, 0); }

}  // namespace engine
