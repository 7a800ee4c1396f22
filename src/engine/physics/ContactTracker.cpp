/*
 * Groups the contact points Bullet holds after a step into collider pairs, compares them with the
 * last step's pairs and calls the listening components on both sides. collect fills points_ and
 * current_; dispatch has to follow it, merging current_ with previous_ and swapping the two. A
 * pair names its points by a range in points_, so that list must stay as collect left it until the
 * callbacks are done. colliderRemoved may come between steps or from inside a callback, and takes
 * its pairs out of previous_.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Orders pairs by lo, then by hi: (3,9) comes before (3,12), and both before (4,5). The sort in
// collect and the merge in dispatch must share this order.
bool keyLess(uint32_t alo, uint32_t ahi, uint32_t blo, uint32_t bhi) {
    return alo != blo ? alo < blo : ahi < bhi;
}

template <class F>
void forEachListener(SceneObject& o, uint32_t flag, F&& call) {
    // Index loop: a callback may add components; destruction waits for the frame's end.
    const auto& comps = o.components();
    // The count is fixed before the first call, so a component added by a callback is not called
    // for this event.
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i];
        // The enabled state is asked right before each call, so a component that an earlier
        // listener switched off is passed over.
        if ((c->type().callbacks & flag) && c->isActiveAndEnabled()) call(*c);
    }
}
}  // namespace

ContactTracker::ContactTracker() {
    points_.reserve(512);
    previous_.reserve(256);
    current_.reserve(256);
    events_.reserve(256);
    // removed_ gets its room in dispatch instead, where the number of pairs is known.
    scratch_.reserve(64);
}

void ContactTracker::clear() {
    points_.clear();
    previous_.clear();
    current_.clear();
    events_.clear();
}

void ContactTracker::collect(PhysicsWorld& world) {
    points_.clear();
    current_.clear();
    btDispatcher& d = *world.bullet().getDispatcher();
    const int manifolds = d.getNumManifolds();
    uint32_t order = 0;
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* pm = d.getManifoldByIndexInternal(m);
        const int n = pm->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject& o0 = *pm->getBody0();
        const btCollisionObject& o1 = *pm->getBody1();
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& mp = pm->getContactPoint(i);
            // Each point names its own child shapes, so the points of one manifold between
            // compound bodies can belong to different collider pairs.
            uint32_t s0 = world.colliderAt(o0, mp.m_index0);
            uint32_t s1 = world.colliderAt(o1, mp.m_index1);
            if (!s0 || !s1) continue;
            uint32_t serial0 = world.colliderEntry(s0).serial, serial1 = world.colliderEntry(s1).serial;
            // Bullet's normal points from body 1 towards body 0.
            Vec3 normal = fromBt(mp.m_normalWorldOnB);
            PointRecord r{};
            // The smaller serial becomes lo, whichever body Bullet put first. With serial0 = 7 and
            // serial1 = 4 the record is lo 4, hi 7; Bullet's normal points towards 7, so it is
            // negated to point towards lo.
            if (serial0 < serial1) {
                r = {serial0, serial1, s0, s1, order++, fromBt(mp.getPositionWorldOnB()), normal, mp.getDistance(),
                     mp.getAppliedImpulse()};
            } else {
                r = {serial1, serial0, s1, s0, order++, fromBt(mp.getPositionWorldOnB()), -normal, mp.getDistance(),
                     mp.getAppliedImpulse()};
            }
            points_.push_back(r);
        }
    }
    // std::sort may reorder equal elements; the unique order number leaves no ties, so a pair's
    // points keep the order they were read in.
    std::sort(points_.begin(), points_.end(), [](const PointRecord& a, const PointRecord& b) {
        if (a.lo != b.lo || a.hi != b.hi) return keyLess(a.lo, a.hi, b.lo, b.hi);
        return a.order < b.order;
    });
    // The serials name entries through the collider each point came from; look the
    // slots up once per pair.
    for (uint32_t i = 0; i < points_.size();) {
        // Finds the end of the run with equal keys. Keys (1,2), (1,2), (1,5) give one pair with
        // firstPoint 0 and pointCount 2, then one with firstPoint 2 and pointCount 1. current_
        // comes out sorted, as the merge requires.
        uint32_t j = i;
        while (j < points_.size() && points_[j].lo == points_[i].lo && points_[j].hi == points_[i].hi) ++j;
        PairRecord p;
        p.lo = points_[i].lo;
        p.hi = points_[i].hi;
        p.firstPoint = i;
        p.pointCount = j - i;
        current_.push_back(p);
        i = j;
    }
    for (PairRecord& p : current_) {
        Collider* a = world.colliderEntry(points_[p.firstPoint].slotLo).collider;
        Collider* b = world.colliderEntry(points_[p.firstPoint].slotHi).collider;
        p.a = a;
        p.b = b;
        // The flag is kept with the pair, so an exit goes out as the same kind of event as the
        // last touch, even if isTrigger has changed since.
        p.trigger = (a && a->isTrigger) || (b && b->isTrigger);
    }
}

void ContactTracker::dispatch(PhysicsWorld& world) {
    events_.clear();
    // Walks both sorted lists at once. With previous_ (1,2), (1,5) and current_ (1,2), (3,4) the
    // events are Stay (1,2), Exit (1,5), Enter (3,4).
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        if (j == current_.size() ||
            (i < previous_.size() && keyLess(previous_[i].lo, previous_[i].hi, current_[j].lo, current_[j].hi))) {
            events_.push_back({Phase::Exit, previous_[i++]});
        } else if (i == previous_.size() ||
                   keyLess(current_[j].lo, current_[j].hi, previous_[i].lo, previous_[i].hi)) {
            events_.push_back({Phase::Enter, current_[j++]});
        } else {
            // Takes the record from current_, because the point range in the previous_ record
            // refers to points that collect has overwritten.
            events_.push_back({Phase::Stay, current_[j++]});
            ++i;
        }
    }
    // Swapped before any callback runs, so a collider switched off by one is looked up among this
    // step's pairs.
    previous_.swap(current_);
    // A collider switched off takes its pairs from previous_ onto removed_: room for all of
    // them, made while the pairs grow, so a removal allocates nothing.
    if (removed_.capacity() < previous_.capacity()) removed_.reserve(previous_.capacity());
    // Even when silent the pairs have been merged and swapped, so turning callbacks on again
    // brings no outdated exits.
    if (silent_) return;
    for (size_t e = 0; e < events_.size(); ++e) {
        Event event = events_[e];  // a copy: callbacks may end pairs meanwhile
        deliver(world, event.phase, event.pair);
    }
}

void ContactTracker::colliderRemoved(PhysicsWorld& world, uint32_t serial) {
    // An exit callback may switch off more colliders: removed_ works as a stack.
    const size_t first = removed_.size();
    size_t keep = 0;
    // Closes the gaps in place and keeps the remaining pairs in order; the next merge depends on
    // previous_ being sorted.
    for (size_t i = 0; i < previous_.size(); ++i) {
        if (previous_[i].lo == serial || previous_[i].hi == serial)
            removed_.push_back(previous_[i]);
        else
            previous_[keep++] = previous_[i];
    }
    previous_.resize(keep);
    if (!silent_) {
        for (size_t i = first; i < removed_.size(); ++i) {
            // A copy, since a nested call may push onto removed_ while this pair is being
            // delivered.
            PairRecord pair = removed_[i];
            deliver(world, Phase::Exit, pair);
        }
    }
    removed_.resize(first);
}

void ContactTracker::deliver(PhysicsWorld& world, Phase phase, const PairRecord& pair) {
    Collider* a = pair.a.get();
    Collider* b = pair.b.get();
    if (!a || !b) return;
    // Enters and stays only between colliders still in the world; a callback earlier in
    // this dispatch may have switched one off (its exit went out then).
    if (phase != Phase::Exit && (!PhysicsWorld::slotOf(*a) || !PhysicsWorld::slotOf(*b))) return;
    if (pair.trigger) {
        auto send = [phase](SceneObject& target, Collider& other) {
            forEachListener(target, kOnTrigger, [&](Component& c) {
                if (phase == Phase::Enter) c.onTriggerEnter(other);
                else if (phase == Phase::Stay) c.onTriggerStay(other);
                else c.onTriggerExit(other);
            });
        };
        // Each side hears of the other on its collider's object and, when that differs,
        // on its body's object.
        auto sendSide = [&](Collider& self, Collider& other) {
            send(self.object(), other);
            PhysicsBody* body = world.bodyOf(self);
            if (body && &body->object() != &self.object()) send(body->object(), other);
        };
        sendSide(*a, *b);
        // The refs are asked again because the first side's callbacks have run in between.
        if (pair.a.get() && pair.b.get()) sendSide(*b, *a);
        return;
    }
    deliverContact(world, phase, pair, true);
    if (pair.a.get() && pair.b.get()) deliverContact(world, phase, pair, false);
}

void ContactTracker::deliverContact(PhysicsWorld& world, Phase phase, const PairRecord& pair, bool loSide) {
    Collider* self = loSide ? pair.a.get() : pair.b.get();
    Collider* other = loSide ? pair.b.get() : pair.a.get();
    if (!self || !other) return;
    PhysicsBody* selfBody = world.bodyOf(*self);
    PhysicsBody* otherBody = world.bodyOf(*other);
    Contact contact;
    contact.collider = other;
    contact.body = otherBody;
    // For a collider with a body the other party is the body's object, not the child object that
    // carries the shape.
    contact.object = otherBody ? &otherBody->object() : &other->object();
    // The solver has already changed the velocities by now, so the speeds from before the step are
    // used. A body moving at 10 along x into a static wall reports 10 along x; a side without a
    // body counts as at rest.
    Vec3 selfV = selfBody ? world.preStepVelocity(*selfBody) : Vec3{};
    Vec3 otherV = otherBody ? world.preStepVelocity(*otherBody) : Vec3{};
    contact.relativeVelocity = selfV - otherV;
    // An exit carries no points or impulse, as the pair no longer has points from this step.
    if (phase != Phase::Exit) {
        scratch_.clear();
        double impulse = 0;
        Vec3 normalSum;
        for (uint32_t i = 0; i < pair.pointCount; ++i) {
            const PointRecord& r = points_[pair.firstPoint + i];
            // Stored normals point towards lo; turned for the hi side, they point from the other
            // collider towards the receiver.
            Vec3 n = loSide ? r.normal : -r.normal;
            scratch_.push_back({r.point, n, r.separation, self, other});
            impulse += r.impulse;
            normalSum += n;
        }
        // The summed normals give the direction and the summed impulses the size: two points with
        // normals up and impulses 3 and 5 give 8 upwards.
        contact.impulse = normalSum.normalized() * impulse;
        // Points into the shared scratch_, which the next delivery refills, so a listener must
        // copy the points it wants to keep.
        contact.points = scratch_.data();
        contact.pointCount = static_cast<int>(scratch_.size());
    }
    // Contacts go to the body's object alone when there is one, unlike triggers, which the
    // collider's own object hears of too.
    SceneObject& target = selfBody ? selfBody->object() : self->object();
    forEachListener(target, kOnContact, [&](Component& c) {
        if (phase == Phase::Enter) c.onContactEnter(contact);
        else if (phase == Phase::Stay) c.onContactStay(contact);
        else c.onContactExit(contact);
    });
}

}  // namespace engine
