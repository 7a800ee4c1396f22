// The game's view of the input state the input system gathered for this frame.

#include <unordered_set>
#include <utility>

#include "engine/core/Services.h"
#include "engine/input/InputSystem.h"
#include "platform/log.h"

namespace engine {

namespace {
// Looked up anew on each call and null while there is no input system; the queries below then
// answer with a resting value.
const InputSystem* in() { return services().input; }
// An out-of-range key reads slot 0, so the key arrays are not overrun.
size_t at(Key k) { return static_cast<size_t>(k) < size_t(Key::Count) ? static_cast<size_t>(k) : 0; }
const InputSystem::Axis* axisNamed(std::string_view name) {
    if (!in()) return nullptr;
    if (name == "Horizontal") return &in()->horizontal;
    if (name == "Vertical") return &in()->vertical;
    static std::unordered_set<std::string> reported;
    // emplace reports true only for a name not seen before, so a misspelt axis asked for in every
    // frame is logged once.
    if (reported.emplace(name).second) logLine("Input: no axis named '", name, "' (there are Horizontal and Vertical)");
    return nullptr;
}
const std::vector<Touch> kNoTouches;
const Touch kNoTouch;
}  // namespace

// Sets the flag even without video, since the flag alone decides whether InputSystem::handle
// collects text; pushed text events then work headless too.
void TextInput::start() {
    InputSystem* input = services().input;
    if (!input || input->textActive) return;
    input->textActive = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void TextInput::stop() {
    InputSystem* input = services().input;
    if (!input || !input->textActive) return;
    input->textActive = false;
    // Text typed earlier in this frame is dropped along with the field.
    input->typed.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool TextInput::isActive() { return in() && in()->textActive; }

const std::string& TextInput::typed() {
    static const std::string none;
    return in() ? in()->typed : none;
}

bool Input::getKey(Key key) { return in() && in()->held[at(key)]; }
bool Input::getKeyDown(Key key) { return in() && in()->down[at(key)]; }
bool Input::getKeyUp(Key key) { return in() && in()->up[at(key)]; }
bool Input::anyKeyDown() { return in() && in()->anyDown; }

double Input::getAxis(std::string_view name) {
    const auto* a = axisNamed(name);
    return a ? a->value : 0.0;
}
double Input::getAxisRaw(std::string_view name) {
    const auto* a = axisNamed(name);
    return a ? a->raw : 0.0;
}

int Input::touchCount() { return in() ? static_cast<int>(in()->touches.size()) : 0; }
// The reference points into the live list, which InputSystem::beginFrame changes, so copy the
// touch to keep it past the frame.
const Touch& Input::touch(int index) {
    if (!in() || index < 0 || index >= touchCount()) return kNoTouch;
    return in()->touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return in() ? in()->touches : kNoTouches; }

Vec2 Input::mousePosition() { return in() ? in()->mouse : Vec2{}; }
bool Input::getMouseButton(int b) { return in() && b >= 0 && b < 3 && in()->mouseHeld[size_t(b)]; }
bool Input::getMouseButtonDown(int b) { return in() && b >= 0 && b < 3 && in()->mouseDown[size_t(b)]; }
bool Input::getMouseButtonUp(int b) { return in() && b >= 0 && b < 3 && in()->mouseUp[size_t(b)]; }

// With no input system this reads as a phone lying on its back.
Vec3 Input::acceleration() { return in() ? in()->acceleration : Vec3{0, 0, -1}; }
bool Input::hasAccelerometer() { return in() && in()->hasAccelerometer; }

// Reads presses, not held states, so holding a button down does not go back again in each frame.
bool Input::backKeyDown() {
    if (!in()) return false;
    return in()->down[at(Key::Escape)] || in()->padDown[size_t(PadButton::B)] || in()->padDown[size_t(PadButton::Back)];
}

int Input::gamepadCount() { return in() ? in()->padCount : 0; }
bool Input::getPadButton(PadButton b) {
    return in() && static_cast<size_t>(b) < in()->padHeld.size() && in()->padHeld[static_cast<size_t>(b)];
}
double Input::getPadAxis(PadAxis a) {
    if (!in() || !in()->padConnected || static_cast<size_t>(a) >= in()->padAxes.size()) return 0;
    return in()->padAxes[static_cast<size_t>(a)];
}

// ---- Recording and playback -----------------------------------------------------

void InputRecording::start() {
    if (InputSystem* input = services().input) input->recording = std::make_unique<InputTape>();
}

std::string InputRecording::frames() {
    const InputSystem* input = services().input;
    return input && input->recording ? input->recording->bytes() : std::string();
}

void InputRecording::stop() {
    // The tape goes together with its frames, so read frames() before stopping.
    if (InputSystem* input = services().input) input->recording.reset();
}

std::string InputRecording::play(std::string_view frames) {
    InputSystem* input = services().input;
    if (!input) return "there is no input system to play the frames into";
    auto tape = std::make_unique<InputTape>();
    // The tape is loaded aside first, so frames that fail to load leave a running playback as it
    // was. An empty string means success.
    if (std::string fault = tape->load(frames); !fault.empty()) return fault;
    input->playback = std::move(tape);
    return {};
}

// False once the tape has run out, yet the tape stays in place and live input stays shut out until
// stopPlaying.
bool InputRecording::playing() {
    const InputSystem* input = services().input;
    return input && input->playback && !input->playback->finished();
}

int64_t InputRecording::framesLeft() {
    const InputSystem* input = services().input;
    if (!input || !input->playback) return 0;
    return static_cast<int64_t>(input->playback->frameCount() - input->playback->played());
}

std::vector<Key> InputRecording::keysPressedWhilePlaying(bool poll) {
    InputSystem* input = services().input;
    if (!input || !input->playback) return {};
    // Polling here picks up presses without waiting for the next frame. The list is emptied as it
    // is returned, so each press is reported once.
    if (poll) input->pollWhilePlaying();
    return std::exchange(input->keysWhilePlaying, {});
}

void InputRecording::stopPlaying() {
    // With the tape gone, the next beginFrame goes back to live events.
    if (InputSystem* input = services().input) input->playback.reset();
}

}  // namespace engine
