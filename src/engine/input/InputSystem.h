#pragma once
// Input as an engine system: at the start of every frame it drains SDL's event queue
// (keys, mouse, fingers, pads, sensors, window events) into this frame's state.
// Scripted input arrives through the same queue.

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "engine/input/InputTape.h"

namespace engine {

/// Event codes of our own, pushed by ScriptedInput.
enum ScriptedEventCode { kScriptTilt = 1, kScriptReleaseTilt = 2 };

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(const EngineConfig& config);
    ~InputSystem() override;

    void beginFrame(double realSeconds) override;

    // This frame's state, read by Input.
    std::array<bool, size_t(Key::Count)> held{}, down{}, up{};
    bool anyDown = false;
    std::vector<Touch> touches;
    Vec2 mouse;
    std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec3 acceleration{0, 0, -1};
    struct Axis {
        double value = 0;
        double raw = 0;
    };
    Axis horizontal, vertical;
    /// Every pad plugged in, in the order they came; a press on any of them counts, so a
    /// second pad or one plugged in again works at once.
    std::vector<SDL_GameController*> pads;
    std::array<bool, size_t(PadButton::Count)> padHeld{}, padDown{};
    int padCount = 0;
    /// Text typed since the previous frame, and whether a field takes it (TextInput).
    std::string typed;
    bool textActive = false;
    /// A tilt sensor was found, or the engine is headless (scripted tilt is its sensor).
    bool hasAccelerometer = false;
    /// The axis of whichever pad pushes it furthest, in SDL's sense (-1..1, y down).
    double padAxis(SDL_GameControllerAxis a) const;
    /// A pad is open this frame, and its axes as Input::getPadAxis reports them.
    bool padConnected = false;
    std::array<double, size_t(PadAxis::Count)> padAxes{};
    /// SDL's user event type reserved for scripted events.
    static uint32_t scriptedEventType();

    // The virtual pad of scripted input.
    bool attachVirtualPad();
    void detachVirtualPad();
    SDL_Joystick* virtualPad() const { return virtualPad_; }

    // Keeping and playing back every frame's state (see InputRecording).
    std::unique_ptr<InputTape> recording;
    std::unique_ptr<InputTape> playback;
    /// Keys pressed on the keyboard while a tape plays (the tape's frames hide them from the game).
    std::vector<Key> keysWhilePlaying;
    /// Handles the window's events and gathers key presses without running a frame.
    void pollWhilePlaying();

private:
    void handle(const SDL_Event& e);
    /// A frame from the tape instead of the devices: only the window's own events are handled.
    void playFrame();
    void fingerEvent(int id, Vec2 position, TouchPhase phase);
    void updateAxes(double dt);

    struct Finger {
        SDL_FingerID sdlId;
        int id;
    };
    std::vector<Finger> fingers_;
    std::vector<Touch> pendingEnds_;  // fingers that went down and up within one frame
    bool mouseTouch_ = false;
    bool scriptedTilt_ = false;
    Vec2 scriptedTiltValue_;
    SDL_SensorID accelerometerId_ = -1;
    SDL_Sensor* accelerometer_ = nullptr;
    bool ownsEvents_ = false;
    Uint32 ownedSystems_ = 0;
    SDL_Joystick* virtualPad_ = nullptr;
};

/// Our key for an SDL key code, or Key::None.
Key keyFromSdl(SDL_Keycode code);
SDL_Keycode sdlFromKey(Key key);

}  // namespace engine
