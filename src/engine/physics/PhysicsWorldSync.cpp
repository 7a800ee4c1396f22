// The per-step work around Bullet's step: settings and moves from code into Bullet,
// poses and velocities back out.

#include <cstring>

#include "engine/core/EngineState.h"
#include "engine/physics/BroadphaseStages.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0; }
Vec3 factors(uint32_t constraints, int shift) {
    auto f = [&](int axis) { return (constraints >> (shift + axis)) & 1u ? 0.0 : 1.0; };
    return {f(0), f(1), f(2)};
}
}  // namespace

void PhysicsWorld::applySettings(uint32_t slot, bool force) {
    BodyEntry& b = bodies_[slot];
    PhysicsBody& body = *b.body;
    btRigidBody& rb = *b.rb;
    const int layer = body.object().layer();
    const bool reinsert = force || !b.inWorld || body.isKinematic != b.kinematic || layer != b.layer;
    if (reinsert) removeFromWorld(b);
    const double mass = std::max(body.mass, 1e-6);
    if (force || mass != b.mass || body.isKinematic != b.kinematic) {
        if (body.isKinematic) {
            rb.setMassProps(0.0, btVector3(0, 0, 0));
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(mass, mass, mass);
            if (!b.solids.empty()) b.compound->calculateLocalInertia(mass, inertia);
            rb.setMassProps(mass, inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            if (b.kinematic || force) rb.forceActivationState(ACTIVE_TAG);
            body.state_.inertia = fromBt(inertia);
        }
        rb.updateInertiaTensor();
        b.mass = mass;
        b.kinematic = body.isKinematic;
    }
    if (reinsert) {
        // Gravity is ours per body; Bullet's world gravity would overwrite it on insertion.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setUserIndex3(layer);
        world_->addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.box.known = false;
        b.inWorld = true;
        b.layer = layer;
        b.gravityApplied = Vec3{1e300, 0, 0};
        b.constraints = ~body.constraints;
    }
    Vec3 g = body.useGravity ? gravity_ : Vec3{};
    if (g != b.gravityApplied) {
        rb.setGravity(toBt(g));
        b.gravityApplied = g;
        b.gravity = body.useGravity;
    }
    if (body.constraints != b.constraints) {
        rb.setLinearFactor(toBt(factors(body.constraints, 0)));
        rb.setAngularFactor(toBt(factors(body.constraints, 3)));
        b.constraints = body.constraints;
    }
}

void PhysicsWorld::syncBodies(double dt) {
    for (uint32_t slot : bodyOrder_) {
        BodyEntry& b = bodies_[slot];
        PhysicsBody& body = *b.body;
        PhysicsBody::State& st = body.state_;
        if (st.centerOfMassDirty) {
            st.centerOfMassDirty = false;
            rebuildBody(slot);
        } else {
            const int layer = body.object().layer();
            if (body.mass != b.mass || body.isKinematic != b.kinematic || body.useGravity != b.gravity ||
                body.constraints != b.constraints || layer != b.layer || (body.useGravity && gravity_ != b.gravityApplied))
                applySettings(slot, false);
        }
        btRigidBody& rb = *b.rb;
        Transform& t = body.object().transform();
        if (t.hasChanged()) {
            // Moved by code (or with a moving parent): the body follows, keeping its velocity.
            btTransform pose = toBt(t.position() + t.rotation() * b.com, t.rotation());
            rb.setWorldTransform(pose);
            if (!body.isKinematic) rb.setInterpolationWorldTransform(pose);
            updateBox(rb);
            rb.activate(true);
            t.clearChanged();
            b.moved = true;
        }
        if (body.isKinematic) {
            b.preVelocity = st.velocity;
            st.force = st.torque = st.acceleration = st.angularAcceleration = Vec3{};
            st.impulse = st.angularImpulse = st.velocityChange = st.angularVelocityChange = Vec3{};
            st.wakeRequest = st.sleepRequest = st.velocityChanged = false;
            continue;
        }
        const double m = b.mass;
        const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
        Vec3 v = st.velocity + st.impulse / m + st.velocityChange;
        Vec3 w = st.angularVelocity + fromBt(invI * toBt(st.angularImpulse)) + st.angularVelocityChange;
        // Our drag law: v *= 1 / (1 + drag * dt), once per step.
        v *= 1.0 / (1.0 + std::max(body.drag, 0.0) * dt);
        w *= 1.0 / (1.0 + std::max(body.angularDrag, 0.0) * dt);
        const double wMax = std::max(body.maxAngularVelocity, 0.0);
        if (w.sqrLength() > wMax * wMax) w = w.normalized() * wMax;
        Vec3 lf = factors(body.constraints, 0), af = factors(body.constraints, 3);
        v = scale(v, lf);
        w = scale(w, af);
        Vec3 force = st.force + st.acceleration * m;
        Vec3 torque = st.torque;
        if (st.angularAcceleration != Vec3{}) {
            btMatrix3x3 inertiaWorld = invI.inverse();
            torque += fromBt(inertiaWorld * toBt(st.angularAcceleration));
        }
        bool push = st.velocityChanged || st.impulse != Vec3{} || st.velocityChange != Vec3{} ||
                    st.angularImpulse != Vec3{} || st.angularVelocityChange != Vec3{};
        if (st.sleepRequest) {
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.setActivationState(ISLAND_SLEEPING);
            v = w = Vec3{};
        } else if (st.wakeRequest || push || force != Vec3{} || torque != Vec3{}) {
            rb.activate(true);
        }
        if (rb.isActive()) {
            rb.setLinearVelocity(toBt(v));
            rb.setAngularVelocity(toBt(w));
            if (force != Vec3{}) rb.applyCentralForce(toBt(force));
            if (torque != Vec3{}) rb.applyTorque(toBt(torque));
            st.velocity = v;
            st.angularVelocity = w;
        }
        b.preVelocity = st.velocity;
        st.force = st.torque = st.acceleration = st.angularAcceleration = Vec3{};
        st.impulse = st.angularImpulse = st.velocityChange = st.angularVelocityChange = Vec3{};
        st.wakeRequest = st.sleepRequest = st.velocityChanged = false;
    }
}

namespace {
/// Whether no transform a collider's pose and scale come from was written after `since`:
/// the local values from the collider up to its body (or up to the root of a static
/// collider), and the scales above. A change of parent anywhere in the chain counts as
/// a write.
bool chainUnchanged(const SceneObject& collider, const SceneObject* body, uint64_t since) {
    if (since == 0) return false;
    const SceneObject* o = &collider;
    for (; o != body; o = o->parent()) {
        if (!o) return false;  // the body is no longer above
        if (o->transform().lastWrite() > since) return false;
    }
    for (; o; o = o->parent())
        if (o->transform().lastScaleWrite() > since) return false;
    return true;
}
}  // namespace

void PhysicsWorld::syncColliders() {
    const uint64_t now = Transform::writeCount();
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (!e.collider) continue;
        const Collider& c = *e.collider;
        if (c.isTrigger != e.trigger) {
            topologyDirty_ = true;
            continue;
        }
        const bool attached = e.body != 0;
        const SceneObject* bodyObject = attached ? &bodies_[e.body].body->object() : nullptr;
        // Steady, the scale is the one the shape was built with and the pose the one worked
        // out last time; only the collider's own settings and layer can have changed.
        const bool steady = chainUnchanged(c.object(), bodyObject, e.syncedAt);
        if (steady ? !e.shape.key.sameSettings(c) : !(ShapeKey::of(c) == e.shape.key)) {
            // New size, radius or scale: rebuild the shape (not a steady-state event).
            if (attached && e.childIndex >= 0) bodies_[e.body].shapeDirty = true;
            detachStandalone(e);
            e.shape.bullet.reset();
            topologyDirty_ = true;
            continue;
        }
        if (steady) {
            // (A static collider's pose is only remembered once it has an object.)
            if (e.object && c.object().layer() != e.layer) {
                detachStandalone(e);
                topologyDirty_ = true;
            }
            continue;
        }
        Vec3 centre = e.shape.key.scaledCenter();
        if (!attached) {
            if (!e.object) continue;
            const Transform& t = c.object().transform();
            if (&c.object().root() != e.root || c.object().layer() != e.layer) {
                // Re-parented (perhaps under a body) or moved to another layer.
                detachStandalone(e);
                topologyDirty_ = true;
                continue;
            }
            Vec3 p = t.position();
            Quat q = t.rotation();
            if (p != e.poseP || q != e.poseQ) {
                e.poseP = p;
                e.poseQ = q;
                e.object->setWorldTransform(toBt(p + q * centre, q));
                updateBox(*e.object);
            }
            e.syncedAt = now;
            continue;
        }
        Vec3 p;
        Quat q;
        if (!relativePose(c, *bodyObject, p, q)) {
            topologyDirty_ = true;  // re-parented away from its body
            continue;
        }
        p = p + q * centre;
        if (p == e.poseP && q == e.poseQ) {
            if (e.object && c.object().layer() != e.layer) {
                detachStandalone(e);
                topologyDirty_ = true;
                continue;
            }
            e.syncedAt = now;
            continue;
        }
        e.poseP = p;
        e.poseQ = q;
        e.syncedAt = now;
        if (e.childIndex >= 0) {
            BodyEntry& b = bodies_[e.body];
            b.compound->updateChildTransform(e.childIndex, toBt(p - b.com, q), true);
            b.box.known = false;  // the compound's own box changed
        }
    }
}

void PhysicsWorld::placeAttachedTriggers(bool movedOnly) {
    // A trigger detached or unbound since the rebind is skipped; none can be missing.
    for (uint32_t s : bodyTriggers_) {
        ColliderEntry& e = colliders_[s];
        if (!e.object || !e.body) continue;
        const BodyEntry& b = bodies_[e.body];
        if (movedOnly ? !b.moved : (b.kinematic || !b.rb->isActive())) continue;
        const btTransform& pose = b.rb->getWorldTransform();
        Quat q = fromBt(pose.getRotation());
        Vec3 origin = fromBt(pose.getOrigin()) - q * b.com;
        e.object->setWorldTransform(toBt(origin + q * e.poseP, q * e.poseQ));
        updateBox(*e.object);
    }
}

void PhysicsWorld::writeBack() {
    // Parents first: a child body's world pose is set after its parent moved.
    for (uint32_t slot : bodyOrder_) {
        BodyEntry& b = bodies_[slot];
        b.moved = false;
        PhysicsBody& body = *b.body;
        PhysicsBody::State& st = body.state_;
        btRigidBody& rb = *b.rb;
        st.sleeping = rb.getActivationState() == ISLAND_SLEEPING;
        if (body.isKinematic) continue;
        Transform& t = body.object().transform();
        if (!st.sleeping) {
            const btTransform& pose = rb.getWorldTransform();
            Quat q = fromBt(pose.getRotation());
            Vec3 p = fromBt(pose.getOrigin()) - q * b.com;
            t.setPositionAndRotation(p, q);
            st.velocity = fromBt(rb.getLinearVelocity());
            Vec3 w = fromBt(rb.getAngularVelocity());
            const double wMax = std::max(body.maxAngularVelocity, 0.0);
            if (w.sqrLength() > wMax * wMax) {
                w = w.normalized() * wMax;
                rb.setAngularVelocity(toBt(w));
            }
            st.angularVelocity = w;
        } else {
            st.velocity = st.angularVelocity = Vec3{};
        }
        t.clearChanged();
    }
}

// ---- Broadphase boxes -------------------------------------------------------------------

BoxMemo* PhysicsWorld::boxMemoOf(const btCollisionObject& o) {
    // A moving body's box also covers where the step started from: it is always worked out.
    if (o.getInternalType() == btCollisionObject::CO_RIGID_BODY && !o.isStaticOrKinematicObject()) return nullptr;
    const int ui = o.getUserIndex();
    if (ui > 0) return &colliders_[static_cast<uint32_t>(ui)].box;
    if (ui < 0) return &bodies_[static_cast<uint32_t>(-ui)].box;
    return nullptr;
}

void PhysicsWorld::updateBox(btCollisionObject& o) {
    world_->updateSingleAabb(&o);
    BoxMemo* memo = boxMemoOf(o);
    if (!memo) return;
    const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
    // Bullet leaves the box of an object grown too large as it was, and takes it out.
    memo->known = proxy && (o.isStaticObject() || o.isActive());
    if (!memo->known) return;
    memo->revision = o.getUpdateRevisionInternal();
    memo->lo = proxy->m_aabbMin;
    memo->hi = proxy->m_aabbMax;
}

void PhysicsWorld::refreshBoxes() {
    // Bullet's own pass sets the box of every active object again, and most of them (the
    // road, the barriers, parked traffic) have not moved since the last one. Setting an
    // unchanged box only moves the proxy to the front of the current stage's list, which
    // decides the order proxies settle into the broadphase's static tree later; that is
    // done here directly, in the same order, so the broadphase ends up exactly as it would.
    btDbvtBroadphase& broadphase = *broadphase_;
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    const bool all = world_->getForceUpdateAllAabbs();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject& o = *objects[i];
        if (!all && !o.isActive()) continue;
        const BoxMemo* memo = boxMemoOf(o);
        auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
        if (memo && memo->known && proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
            memo->revision == o.getUpdateRevisionInternal() && sameBits(memo->lo, proxy->m_aabbMin) &&
            sameBits(memo->hi, proxy->m_aabbMax)) {
            restageUnchangedProxy(broadphase, *proxy);
            continue;
        }
        updateBox(o);
    }
}

void BulletWorld::updateAabbs() {
    if (aabbsFresh) {
        aabbsFresh = false;
        return;
    }
    owner_.refreshBoxes();
}

}  // namespace engine
