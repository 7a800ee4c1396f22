#pragma once
// A service that takes part in the frame: input, physics, rendering, audio.
// Systems run in the order they were added.

union SDL_Event;

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Before anything else in the frame (input polling, window events).
    virtual void beginFrame(double /*realSeconds*/) {}
    /// One physics step of `seconds`, after the components' onPhysicsStep: the world
    /// step, then contact and trigger callbacks.
    virtual void physicsStep(double /*seconds*/) {}
    /// After the frame's late updates.
    virtual void render() {}
    /// A window or app event (resize, focus, background) the input system drained from
    /// the event queue with everything else.
    virtual void windowEvent(const SDL_Event& /*event*/) {}
    /// After end-of-frame sequences and destruction.
    virtual void endFrame() {}
    /// Around a scene switch.
    virtual void sceneUnloading() {}
    virtual void sceneLoaded(int /*buildIndex*/) {}
};

}  // namespace engine
