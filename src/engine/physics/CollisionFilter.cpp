#include "engine/physics/CollisionFilter.h"

namespace engine {

void CollisionFilter::setIgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        ignoreMask_[a] |= 1u << b;
        ignoreMask_[b] |= 1u << a;
    } else {
        ignoreMask_[a] &= ~(1u << b);
        ignoreMask_[b] &= ~(1u << a);
    }
}

bool CollisionFilter::ignoresLayers(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoreMask_[a] >> b) & 1u;
}

// userIndex of a Bullet object: > 0 a collider slot, < 0 minus a body slot; userIndex2 the
// owning body slot (0 = static); userIndex3 the layer.
bool CollisionFilter::shouldCollide(const btCollisionObject& a, const btCollisionObject& b) const {
    const int ownerA = a.getUserIndex2(), ownerB = b.getUserIndex2();
    if (ownerA == ownerB) return false;  // one body's own parts, or two statics
    if (ignoresLayers(a.getUserIndex3(), b.getUserIndex3())) return false;
    const bool triggerA = !a.hasContactResponse(), triggerB = !b.hasContactResponse();
    if (triggerA || triggerB) return true;  // at least one side has a body (owners differ)
    // Solid pairs need one dynamic body; kinematic against static reports nothing.
    auto dynamic = [](const btCollisionObject& o) { return o.getUserIndex() < 0 && !o.isStaticOrKinematicObject(); };
    if (!dynamic(a) && !dynamic(b)) return false;
    // Joints may switch collision off between their two bodies.
    return a.checkCollideWith(&b) && b.checkCollideWith(&a);
}

}  // namespace engine
