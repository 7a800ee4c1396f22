// Scripted input: SDL events pushed into the queue the input system drains each frame.

#include <cstring>

#include "engine/input/InputSystem.h"
#include "platform/window.h"

namespace engine {

namespace {

constexpr SDL_TouchID kScriptTouchDevice = 0x5C41;  // any id that no real screen uses

void push(SDL_Event& e) { SDL_PushEvent(&e); }

void key(Key k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlFromKey(k);
    e.key.timestamp = SDL_GetTicks();
    push(e);
}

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
    double ratio = Window::pixelRatio();
    x = static_cast<Sint32>(std::lround(p.x / ratio));
    y = static_cast<Sint32>(std::lround((Window::height() - p.y) / ratio));
}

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

void ScriptedInput::mouseButton(int button, bool down, Vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    toWindow(p, e.button.x, e.button.y);
    push(e);
}

void ScriptedInput::tilt(double x, double y) { user(kScriptTilt, static_cast<float>(x), static_cast<float>(y)); }
void ScriptedInput::releaseTilt() { user(kScriptReleaseTilt, 0, 0); }

}  // namespace engine
