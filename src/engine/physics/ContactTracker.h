#pragma once
// Turns the manifolds Bullet leaves after a step into trigger and contact callbacks.
//
// Pairs are keyed by the two colliders' registration serials and kept sorted, so a
// step's enters, stays and exits come out of one merge of this step's pairs with the
// last step's, in an order that depends only on what happened, never on addresses.

#include <cstdint>
#include <vector>

#include "platform/physics.h"

class btCollisionObject;

namespace engine {

class PhysicsWorld;

class ContactTracker {
public:
    ContactTracker();
    /// Reads the touching pairs and their points from the dispatcher's manifolds.
    void collect(PhysicsWorld& world);
    /// Runs the callbacks for this step's enters, stays and exits.
    void dispatch(PhysicsWorld& world);
    /// A collider left the world: its pairs end now, with exits to the other sides.
    void colliderRemoved(PhysicsWorld& world, uint32_t serial);
    /// Forgets every pair without callbacks (scene unloading).
    void clear();
    void setSilent(bool silent) { silent_ = silent; }

private:
    struct PointRecord {
        uint32_t lo, hi;  // serials, lo < hi
        uint32_t slotLo, slotHi;
        uint32_t order;   // manifold order, breaks ties deterministically
        Vec3 point, normal;  // normal from hi's collider towards lo's
        double separation;
        double impulse;
    };
    struct PairRecord {
        uint32_t lo = 0, hi = 0;
        Ref<Collider> a, b;  // a = lo, b = hi
        bool trigger = false;
        uint32_t firstPoint = 0, pointCount = 0;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Phase phase;
        PairRecord pair;
    };

    void deliver(PhysicsWorld& world, Phase phase, const PairRecord& pair);
    void deliverContact(PhysicsWorld& world, Phase phase, const PairRecord& pair, bool loSide);

    std::vector<PointRecord> points_;
    std::vector<PairRecord> previous_, current_;
    std::vector<Event> events_;
    std::vector<PairRecord> removed_;  // exits of colliders leaving the world, as a stack
    std::vector<ContactPoint> scratch_;
    bool silent_ = false;
};

}  // namespace engine
