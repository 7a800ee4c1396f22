/*
 * Prefers the engine's main camera and falls back to the tagged object.
 */
#include "streaming/MainCamera.h"

#include "platform/rendering.h"
#include "platform/world.h"

engine::SceneObject* findMainCamera() {
    if (engine::Camera* camera = engine::Camera::main()) return &camera->object();
    return engine::findWithTag("MainCamera");
}
