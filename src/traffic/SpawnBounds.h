#pragma once
// Box tests the traffic pool uses to keep a newly placed car off the others.

#include "platform/bounds.h"
#include "platform/object.h"

namespace traffic {
class SpawnBounds {
public:
    /// Whether the point of `target` nearest to the world position of `t` lies inside
    /// `bounds` (both boxes in world space): true when `target` reaches into `bounds` on
    /// the side facing `t`.
    static bool containsBounds(const engine::Transform& t, const engine::Bounds& bounds, const engine::Bounds& target);
};

}  // namespace traffic
