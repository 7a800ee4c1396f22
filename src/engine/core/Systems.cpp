// The engine's own systems, added to every Engine in this order: input first, so a
// frame sees this frame's presses; then physics; then rendering and audio.

#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineState.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "platform/navigation.h"

namespace engine {

void installEngineSystems(Engine& engine) {
    // The interface reads this frame's touches right after the input system gathered them.
    engine.addSystem(std::make_unique<InputSystem>(engine.config()));
    engine.addSystem(std::make_unique<UiSystem>());
    registerPhysicsComponents();
    engine.addSystem(std::make_unique<PhysicsWorld>());
    registerNavigationComponents();
    engine.addSystem(std::make_unique<RenderSystem>(engine.config()));
    engine.addSystem(std::make_unique<AudioSystem>(engine.config()));
}

}  // namespace engine
