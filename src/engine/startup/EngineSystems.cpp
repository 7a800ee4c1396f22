// The engine's own systems, made once by every Engine in this order: input first, so a
// frame sees this frame's presses; the interface right after it, reading this frame's
// touches; then physics and navigation; then rendering and audio; then the ad networks and
// the game-services client.

#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineState.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AdSystem.h"
#include "engine/services/GameServicesSystem.h"
#include "engine/ui/UiSystem.h"
#include "platform/navigation.h"

namespace engine {

namespace {
/// Adds a system to the frame and returns it for the service table.
template <class T>
T* add(Engine& engine, std::unique_ptr<T> system) {
    T* raw = system.get();
    engine.addSystem(std::move(system));
    return raw;
}
}  // namespace

void installEngineSystems(Engine& engine, EngineState& state) {
    Services& s = state.services;
    s.input = add(engine, std::make_unique<InputSystem>(engine.config()));
    s.ui = add(engine, std::make_unique<UiSystem>());
    registerPhysicsComponents();
    s.physics = add(engine, std::make_unique<PhysicsWorld>());
    registerNavigationComponents();
    s.navigation = add(engine, std::make_unique<nav::NavigationSystem>());
    // The renderer draws the interface over every frame without knowing it.
    s.render = add(engine, std::make_unique<RenderSystem>(s.ui->overlay()));
    s.render->start(engine.config());
    s.audio = add(engine, std::make_unique<AudioSystem>(engine.config()));
    // Last: ad callbacks reach the game once the frame's input and interface are read.
    s.ads = add(engine, std::make_unique<AdSystem>(engine.config().seed));
    s.gameServices = add(engine, std::make_unique<GameServicesSystem>());
}

}  // namespace engine
