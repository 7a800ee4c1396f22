/*
 * Tests whether one box's point nearest to a transform lies inside another box.
 */
#include "streaming/KX_BoundsExtension.h"

bool KX_BoundsExtension::ContainBounds(const engine::Transform& t, const engine::Bounds& bounds,
                                       const engine::Bounds& target) {
    return bounds.contains(target.closestPoint(t.position()));
}
