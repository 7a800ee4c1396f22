/*
 * Turns SDL events into the per-frame input state that the game reads. beginFrame runs once a
 * frame: it clears the one-frame presses, ages the touches, drains the SDL queue through handle,
 * then works out axes, pads and tilt from what is held. With a tape in playback, the tape fills
 * the state instead; window and quit events still act, and key presses are only noted aside. Mouse
 * and fingers both feed fingerEvent, so the game sees one list of touches, in pixels with y
 * pointing up.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/EngineState.h"
#include "platform/log.h"
#include "platform/window.h"

namespace engine {

namespace {
constexpr double kAxisSensitivity = 3.0;  // per second towards a pressed direction
constexpr double kAxisGravity = 3.0;      // per second back to rest
constexpr double kStickDeadZone = 0.19;
constexpr double kDesktopTilt = 0.5;      // g of tilt at full steering on a keyboard or stick

size_t index(Key k) { return static_cast<size_t>(k); }
}  // namespace

// Registered once, on the first call; later calls and later engines get the same number, so
// senders and handle agree on it.
uint32_t InputSystem::scriptedEventType() {
    static uint32_t type = SDL_RegisterEvents(1);
    return type;
}

InputSystem::InputSystem(const EngineConfig& config) {
    Uint32 systems = SDL_INIT_EVENTS;
    if (!config.headless) systems |= SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
    if (SDL_InitSubSystem(systems) == 0) ownsEvents_ = true;
    else logLine("Input: SDL events: ", SDL_GetError());
    // A new engine starts with no input left over from an earlier one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Typed text only while a field asks for it (SDL starts it by default on a desktop).
    if (!config.headless) SDL_StopTextInput();
    touches.reserve(16);
    if (!config.headless) {
        // The first accelerometer found is used. Its instance id is what sensor events carry, so
        // handle can tell it from other sensors.
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                accelerometer_ = SDL_SensorOpen(i);
                accelerometerId_ = accelerometer_ ? SDL_SensorGetInstanceID(accelerometer_) : -1;
                break;
            }
    }
    ownedSystems_ = systems;
    // Headless counts as having one, because updateAxes makes up a tilt there.
    hasAccelerometer = config.headless || accelerometer_ != nullptr;
}

// SDL objects are closed while their subsystems still run, so the quit comes last. ownedSystems_
// names just what was started here, as SDL counts the users of each subsystem.
InputSystem::~InputSystem() {
    detachVirtualPad();
    for (SDL_GameController* p : pads) SDL_GameControllerClose(p);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    if (ownsEvents_) SDL_QuitSubSystem(ownedSystems_);
}

// A second call changes nothing. The pad is not put into pads here; that happens when handle gets
// SDL's event for the added device.
bool InputSystem::attachVirtualPad() {
    if (virtualPad_) return true;
    // A headless engine leaves pads alone until a test plugs one in.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            logLine("Input: no game controller support for a virtual pad: ", SDL_GetError());
            return false;
        }
        ownedSystems_ |= SDL_INIT_GAMECONTROLLER;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Every button and axis of a standard pad, so SDL maps them one to one.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    // One bit for each button: fifteen buttons give 0x7FFF, and the six axes above give 0x3F.
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.name = "Scripted pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) {
        logLine("Input: no virtual pad: ", SDL_GetError());
        return false;
    }
    virtualPad_ = SDL_JoystickOpen(device);
    if (!virtualPad_) {
        logLine("Input: the virtual pad does not open: ", SDL_GetError());
        SDL_JoystickDetachVirtual(device);
        return false;
    }
    // Triggers rest at the bottom of their range, not in the middle.
    SDL_JoystickSetVirtualAxis(virtualPad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(virtualPad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    return true;
}

void InputSystem::detachVirtualPad() {
    if (!virtualPad_) return;
    // The id is read before closing, since the pointer is no good afterwards. Detaching wants a
    // device index, and indexes shift as pads come and go, so the device is searched for by its
    // id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(virtualPad_);
    SDL_JoystickClose(virtualPad_);
    virtualPad_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

// Empties the queue during playback so that live input cannot mix with the tape. Window and quit
// events still act; key presses are only listed, at most 64 of them, for keysPressedWhilePlaying,
// and other events are dropped.
void InputSystem::pollWhilePlaying() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || e.type == SDL_WINDOWEVENT || e.type == SDL_APP_WILLENTERBACKGROUND ||
            e.type == SDL_APP_DIDENTERFOREGROUND)
            handle(e);
        else if (e.type == SDL_KEYDOWN && !e.key.repeat && keysWhilePlaying.size() < 64)
            if (Key k = keyFromSdl(e.key.keysym.sym); k != Key::None) keysWhilePlaying.push_back(k);
    }
}

void InputSystem::playFrame() {
    pollWhilePlaying();
    if (playback->play(*this)) return;
    // Past the tape's end nothing is held any more.
    held.fill(false);
    down.fill(false);
    up.fill(false);
    mouseHeld.fill(false);
    mouseDown.fill(false);
    mouseUp.fill(false);
    padHeld.fill(false);
    padDown.fill(false);
    padAxes.fill(0);
    anyDown = false;
    touches.clear();
    horizontal = vertical = Axis{};
}

void InputSystem::beginFrame(double realSeconds) {
    typed.clear();
    if (playback) {
        playFrame();
        if (recording) recording->record(*this);
        return;
    }
    // Presses and releases last one frame, so they go before this frame's events are read; held
    // states carry over.
    down.fill(false);
    up.fill(false);
    mouseDown.fill(false);
    mouseUp.fill(false);
    anyDown = false;
    // The game has had a full frame to see these end, so they go now.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Taps that began and ended within the last frame end now. This must follow the Stationary
    // reset, which would wipe out the Ended phase.
    for (const Touch& t : pendingEnds_)
        for (Touch& live : touches)
            if (live.fingerId == t.fingerId) {
                live.phase = TouchPhase::Ended;
                live.deltaPosition = t.position - live.position;
                live.position = t.position;
            }
    pendingEnds_.clear();

    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    updateAxes(realSeconds);
    if (recording) recording->record(*this);
}

void InputSystem::fingerEvent(int id, Vec2 position, TouchPhase phase) {
    Touch* t = nullptr;
    // Ended touches are passed over: a new touch may take the same id in the same frame.
    for (Touch& live : touches)
        if (live.fingerId == id && live.phase != TouchPhase::Ended) t = &live;
    if (phase == TouchPhase::Began) {
        touches.push_back({id, position, {}, TouchPhase::Began});
        return;
    }
    if (!t) return;
    if (phase == TouchPhase::Moved) {
        // Several moves in one frame add up: from 10 to 14 and then to 20 gives a delta of 4 + 6 =
        // 10. A touch that began in this frame keeps Began, or the game would miss its start.
        t->deltaPosition = t->deltaPosition + (position - t->position);
        t->position = position;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        return;
    }
    // Down and up within one frame: the game sees the touch begin now and end next frame.
    if (t->phase == TouchPhase::Began) pendingEnds_.push_back({id, position, {}, TouchPhase::Ended});
    else {
        t->deltaPosition = t->deltaPosition + (position - t->position);
        t->position = position;
        t->phase = phase;
    }
}

void InputSystem::handle(const SDL_Event& e) {
    const double w = Window::width(), h = Window::height(), ratio = Window::pixelRatio();
    switch (e.type) {
        case SDL_QUIT:
            if (Engine::exists()) Engine::get().quit();
            break;
        case SDL_WINDOWEVENT:
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            for (EngineSystem* system : state().systemPtrs) system->windowEvent(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            Key k = keyFromSdl(e.key.keysym.sym);
            if (k == Key::None) break;
            bool pressed = e.type == SDL_KEYDOWN;
            // Only a change of held makes a press or release. A key pressed and let go within one
            // frame sets both down and up and ends not held, so a quick tap is still seen.
            if (pressed && !held[index(k)]) {
                down[index(k)] = true;
                anyDown = true;
            }
            if (!pressed && held[index(k)]) up[index(k)] = true;
            held[index(k)] = pressed;
            // The desktop's own full-screen switches. Alt is read from our own key states
            // too: a pushed event (scripted input) carries no modifier bits.
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || held[index(Key::LeftAlt)] || held[index(Key::RightAlt)];
            if (pressed && (k == Key::F11 || (k == Key::Return && alt))) {
                // The window is switched before the callback hears the new state. The press was
                // already stored above, so the game sees the key too.
                const bool on = !Window::isFullscreen();
                Window::setFullscreen(on);
                Window::fullscreenSwitched()(on);
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (textActive) typed += e.text.text;
            break;
        case SDL_MOUSEMOTION:
            // SDL makes mouse events out of touches as well; those fingers come in through the
            // finger events, so their copies are skipped.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL counts y from the top in window units; the game counts pixels from the bottom.
            // With a ratio of 2 and a height of 1080, y 100 becomes 1080 - 200 = 880.
            mouse = {e.motion.x * ratio, h - e.motion.y * ratio};
            if (mouseTouch_) fingerEvent(0, mouse, TouchPhase::Moved);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // SDL numbers the middle button before the right one; here 0 is left, 1 right and 2
            // middle, and other buttons are ignored.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            mouse = {e.button.x * ratio, h - e.button.y * ratio};
            bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
            if (pressed && !mouseHeld[size_t(b)]) mouseDown[size_t(b)] = true;
            if (!pressed && mouseHeld[size_t(b)]) mouseUp[size_t(b)] = true;
            mouseHeld[size_t(b)] = pressed;
            if (b == 0) {
                // The mouse is a touch while no finger is on the screen.
                if (pressed && fingers_.empty() && !mouseTouch_) {
                    mouseTouch_ = true;
                    fingerEvent(0, mouse, TouchPhase::Began);
                } else if (!pressed && mouseTouch_) {
                    mouseTouch_ = false;
                    fingerEvent(0, mouse, TouchPhase::Ended);
                }
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window with y pointing down: 0.25 from the
            // top at height 1000 gives 750.
            Vec2 pos{e.tfinger.x * w, (1.0 - e.tfinger.y) * h};
            auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdlId == e.tfinger.fingerId; });
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;
                // The lowest id no live touch uses, like a phone numbers its fingers.
                int id = 0;
                // Breaking out skips the ++id, so id stays on the free number. With live touches 0
                // and 2 the next finger gets 1. A mouse touch holds 0, and a tap waiting to end
                // still holds its id, so that beginFrame ends the right touch.
                for (bool taken = true; taken; ++id) {
                    taken = mouseTouch_ && id == 0;
                    for (const Touch& t : touches)
                        if (t.fingerId == id && t.phase != TouchPhase::Ended) taken = true;
                    for (const Touch& t : pendingEnds_)
                        if (t.fingerId == id) taken = true;
                    if (!taken) break;
                }
                fingers_.push_back({e.tfinger.fingerId, id});
                fingerEvent(id, pos, TouchPhase::Began);
            } else if (it != fingers_.end()) {
                int id = it->id;
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
                fingerEvent(id, pos, e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // SDL knows most pads from its own controller database; one it cannot map stays
            // a plain joystick and is not counted.
            if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) {
                if (std::find(pads.begin(), pads.end(), p) == pads.end()) pads.push_back(p);
                else SDL_GameControllerClose(p);  // already open: SDL counted our reference twice
            } else {
                logLine("Input: a pad was plugged in but cannot be used: ", SDL_GetError());
            }
            padCount = static_cast<int>(pads.size());
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // "which" is the instance id of the pad that went.
            for (auto it = pads.begin(); it != pads.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads.erase(it);
                    break;
                }
            }
            padCount = static_cast<int>(pads.size());
            break;
        case SDL_SENSORUPDATE:
            if (e.sensor.which == accelerometerId_ && !scriptedTilt_) {
                // Android reports m/s^2 with +z out of the screen; the game reads g, with
                // a phone lying on its back at (0, 0, -1).
                acceleration = {-e.sensor.data[0] / SDL_STANDARD_GRAVITY, -e.sensor.data[1] / SDL_STANDARD_GRAVITY,
                                -e.sensor.data[2] / SDL_STANDARD_GRAVITY};
            }
            break;
        default:
            if (e.type == scriptedEventType()) {
                if (e.user.code == kScriptTilt) {
                    float x = 0, y = 0;
                    // The two floats travel in the bytes of the pointer fields themselves, so they
                    // are copied out and no pointer is followed.
                    std::memcpy(&x, &e.user.data1, sizeof x);
                    std::memcpy(&y, &e.user.data2, sizeof y);
                    scriptedTilt_ = true;
                    scriptedTiltValue_ = {x, y};
                } else if (e.user.code == kScriptReleaseTilt) {
                    scriptedTilt_ = false;
                }
            }
            break;
    }
}

// The pad pushed furthest wins, whichever way it is pushed. SDL goes down to -32768, just past -1
// after the division, hence the clamp.
double InputSystem::padAxis(SDL_GameControllerAxis a) const {
    double out = 0;
    for (SDL_GameController* p : pads) {
        const double v = SDL_GameControllerGetAxis(p, a) / 32767.0;
        if (std::abs(v) > std::abs(out)) out = v;
    }
    return std::clamp(out, -1.0, 1.0);
}

void InputSystem::updateAxes(double dt) {
    auto key = [&](Key k) { return held[index(k)] ? 1.0 : 0.0; };
    // A stick beyond the dead zone sets the axis at once; otherwise the keys ease it along. At 60
    // frames a second a held key adds 3 / 60 = 0.05 a frame, so going from rest to full takes
    // twenty frames. For keys, raw shows the direction without the easing.
    auto smooth = [&](Axis& axis, double raw, double stick) {
        axis.raw = raw;
        if (std::abs(stick) > kStickDeadZone) {
            axis.raw = axis.value = std::clamp(stick, -1.0, 1.0);
            return;
        }
        if (raw != 0) {
            // Pressing the other way snaps through zero instead of crawling back first.
            if (axis.value * raw < 0) axis.value = 0;
            axis.value = mathf::moveTowards(axis.value, raw, kAxisSensitivity * dt);
        } else {
            axis.value = mathf::moveTowards(axis.value, 0.0, kAxisGravity * dt);
        }
    };
    double hRaw = std::max(key(Key::D), key(Key::RightArrow)) - std::max(key(Key::A), key(Key::LeftArrow));
    double vRaw = std::max(key(Key::W), key(Key::UpArrow)) - std::max(key(Key::S), key(Key::DownArrow));
    // SDL's stick is negative when pushed up, so the sign turns. The triggers take over when they
    // pull harder: with the stick at 0.2, right 0.8 and left 0.3 give 0.5.
    double padV = -padAxis(SDL_CONTROLLER_AXIS_LEFTY);
    double triggers = padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    if (std::abs(triggers) > std::abs(padV)) padV = triggers;
    smooth(horizontal, hRaw, padAxis(SDL_CONTROLLER_AXIS_LEFTX));
    smooth(vertical, vRaw, padV);

    // Listed in the order of padHeld's slots, which Input reads by PadButton; changing one order
    // means changing the other.
    static constexpr SDL_GameControllerButton kPadButtons[] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    for (size_t i = 0; i < padHeld.size(); ++i) {
        bool now = false;
        for (SDL_GameController* p : pads) now = now || SDL_GameControllerGetButton(p, kPadButtons[i]);
        // Compared with last frame's padHeld, so this must come before that is overwritten.
        padDown[i] = now && !padHeld[i];
        padHeld[i] = now;
    }
    padConnected = !pads.empty();
    static constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                       SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                                       SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
    static_assert(std::size(kAxes) == size_t(PadAxis::Count));
    for (size_t i = 0; i < padAxes.size(); ++i) {
        double v = padAxis(kAxes[i]);
        // SDL's sticks point down for positive y; ours point up.
        if (kAxes[i] == SDL_CONTROLLER_AXIS_LEFTY || kAxes[i] == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
        padAxes[i] = std::clamp(v, -1.0, 1.0);
    }

    if (scriptedTilt_) {
        double x = scriptedTiltValue_.x, y = scriptedTiltValue_.y;
        // z fills the vector up to one g: x 0.6 and y 0 give -0.8. A tilt longer than 1 leaves z
        // at 0 instead of taking the root of a negative number.
        acceleration = {x, y, -std::sqrt(std::max(0.0, 1.0 - x * x - y * y))};
    } else if (!accelerometer_) {
        // A desktop has no tilt sensor: steering keys or the stick tilt the "phone".
        double x = horizontal.value * kDesktopTilt;
        // Full steering gives x 0.5 and z about -0.87. It reads horizontal.value, so the axes must
        // be updated before the tilt.
        acceleration = {x, 0, -std::sqrt(1.0 - x * x)};
    }
}

}  // namespace engine
