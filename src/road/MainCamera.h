#pragma once
// The camera the streaming pools measure against.

#include "platform/object.h"

namespace road {
/// The object of the main camera, or else the first active object tagged "MainCamera";
/// nullptr when there is neither.
engine::SceneObject* findMainCamera();

}  // namespace road
