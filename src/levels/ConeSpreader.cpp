/*
 * Overwrites each child's world z, so the order of the children, not their placement, decides
 * where each group stands.
 */
#include "levels/ConeSpreader.h"

namespace levels {
using namespace engine;

void ConeSpreader::onFirstFrame() {
    logLine(object().childCount());
    for (int i = 0; i < object().childCount(); ++i) {
        Transform& cones = object().child(i)->transform();
        const Vec3 p = cones.position();
        cones.setPosition(Vec3(p.x, p.y, kSpacing * (i + 1)));
    }
}

}  // namespace levels
