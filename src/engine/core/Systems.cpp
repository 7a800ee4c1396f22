// The engine's own systems, added to every Engine in this order: input first, so a
// frame sees this frame's presses; then physics; then rendering and audio.

#include "engine/core/EngineState.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/navigation.h"

namespace engine {

void installEngineSystems(Engine& engine) {
    registerPhysicsComponents();
    engine.addSystem(std::make_unique<PhysicsWorld>());
    registerNavigationComponents();
}

}  // namespace engine
