/*
 * Asks the engine for its main camera and searches by tag only without one.
 */
#include "road/MainCamera.h"

#include "platform/rendering.h"
#include "platform/world.h"

namespace road {
engine::SceneObject* findMainCamera() {
    if (engine::Camera* camera = engine::Camera::main()) return &camera->object();
    return engine::findWithTag("MainCamera");
}

}  // namespace road
