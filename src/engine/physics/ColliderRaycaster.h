#pragma once
// Nearest-hit ray casts against the world's colliders, straight on Bullet's broadphase:
// boxes (nearly everything on a road) by a slab test of our own, other shapes by Bullet.

#include "engine/physics/PhysicsEntries.h"

class btBroadphaseInterface;

namespace engine {

class ColliderRaycaster {
public:
    ColliderRaycaster(const BodyTable& bodies, const ColliderTable& colliders) : bodies_(bodies), colliders_(colliders) {}

    /// The nearest collider on layers in `mask` along the unit direction `dir` within
    /// `maxDistance` (m, > 0); `ignoreBody` (a slot) skips one body's colliders and
    /// triggers. Fills `hit` when given; false when nothing is hit. The broadphase boxes
    /// must be up to date.
    bool cast(btBroadphaseInterface& broadphase, Vec3 origin, Vec3 dir, double maxDistance, LayerMask mask,
              bool hitTriggers, uint32_t ignoreBody, RaycastHit* hit) const;

private:
    const BodyTable& bodies_;
    const ColliderTable& colliders_;
};

}  // namespace engine
