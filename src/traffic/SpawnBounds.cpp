/*
 * Checks a single point, the target's nearest to the transform, not the whole box.
 */
#include "traffic/SpawnBounds.h"

namespace traffic {
bool SpawnBounds::containsBounds(const engine::Transform& t, const engine::Bounds& bounds,
                                       const engine::Bounds& target) {
    return bounds.contains(target.closestPoint(t.position()));
}

}  // namespace traffic
