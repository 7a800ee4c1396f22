/*
 * At 0.5 degrees per frame, a full turn takes 720 frames.
 */
#include "menus/TurntableCamera.h"

namespace menus {

void TurntableCamera::onFrame() { transform().rotate(engine::Vec3(0, degreesPerFrame, 0)); }

}  // namespace menus
