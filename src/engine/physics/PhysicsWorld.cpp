/*
 * Keeps a Bullet world in line with the engine's physics components and steps it. Adding a
 * component only fills a slot and sets topologyDirty_; rebind later finds each collider's and
 * wheel's body, builds the Bullet objects and makes the joints. physicsStep runs in a fixed order:
 * bind and sync, simulate, write the poses back, then report contacts. Entries refer to one
 * another by slot number, with 0 for none. Ray casts may come between steps and refresh the
 * broadphase boxes first when bodies have moved.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>

#include "engine/core/EngineState.h"
#include "engine/physics/BulletAllocator.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/SpringJoints.h"

namespace engine {

namespace {
/// Bullet's solver with room made up front in its working lists for a pile-up's contacts,
/// so a crash does not grow them in the middle of a step (each a heap block past the pool).
class RoomySolver : public btSequentialImpulseConstraintSolver {
public:
    RoomySolver() {
        constexpr int kContacts = 512, kBodies = 256, kJoints = 64;
        m_tmpSolverBodyPool.reserve(kBodies);
        m_tmpSolverContactConstraintPool.reserve(kContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(kContacts);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(kContacts / 4);
        // Six rows per joint, one for each degree of freedom: 64 joints make 384. These are
        // starting sizes; the lists still grow beyond them.
        m_tmpSolverNonContactConstraintPool.reserve(kJoints * 6);
        m_orderTmpConstraintPool.reserve(kContacts);
        m_orderFrictionConstraintPool.reserve(kContacts);
        m_orderNonContactConstraintPool.reserve(kJoints * 6);
        m_tmpConstraintSizesPool.reserve(kJoints);
    }
};

int depthOf(const SceneObject& o) {
    int d = 0;
    // The root has depth 0, its child 1, and so on.
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}
}  // namespace

PhysicsWorld::PhysicsWorld() {
    // Has to come before the first Bullet object is made, so that memory is not taken from one
    // allocator and given back to another.
    installBulletAllocator();
    // Bullet keeps plain pointers to these parts, so each is made before the one that uses it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<RoomySolver>();
    world_ = std::make_unique<BulletWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    world_->setGravity(toBt(gravity_));
    // Pinned solver settings: same inputs, same results. No random order, no threads.
    btContactSolverInfo& info = world_->getSolverInfo();
    info.m_numIterations = 10;
    info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
    info.m_splitImpulse = 1;
    // Only moved objects get new boxes; statics are updated when code moves them.
    world_->setForceUpdateAllAabbs(false);
    loadLayerMatrix();
}

PhysicsWorld::~PhysicsWorld() {
    // Joints go first because a constraint refers to its two bodies. Objects and bodies then leave
    // the world while it still exists, as it holds plain pointers to them.
    for (JointEntry& j : joints_) dropSpringJoint(j, *world_);
    for (ColliderEntry& c : colliders_) detachStandalone(c);
    for (BodyEntry& b : bodies_) removeFromWorld(b);
}

void PhysicsWorld::loadLayerMatrix() {
    // Starts from an empty filter, so without a matrix in the project no layer pair is ignored.
    filter_.clear();
    if (!hasState()) return;
    const nlohmann::json& project = projectSettings();
    auto it = project.find("physicsLayerMatrix");
    if (it == project.end() || !it->is_array()) return;
    for (const auto& pair : *it) {
        // A malformed entry is logged and skipped, and the rest still apply. A good entry has the
        // form of two layer names, and that pair then stops colliding.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            logLine("project.json: physicsLayerMatrix entries are pairs of layer names, got ", pair.dump());
            continue;
        }
        int a = layerFromName(pair[0].get<std::string>());
        int b = layerFromName(pair[1].get<std::string>());
        if (a < 0 || b < 0) {
            logLine("project.json: physicsLayerMatrix names an unknown layer in ", pair.dump());
            continue;
        }
        setIgnoreLayers(a, b, true);
    }
}

void PhysicsWorld::setIgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    filter_.setIgnoreLayers(a, b, ignore);
    // Pairs already found stay until their objects re-enter the broadphase: put
    // everything back in at the next step.
    topologyDirty_ = true;
    // Standalone objects are dropped here and made again by rebind; bodies are only marked, and
    // leave and re-enter the world when rebuilt.
    for (ColliderEntry& c : colliders_) detachStandalone(c);
    for (BodyEntry& b : bodies_) b.shapeDirty = b.body != nullptr;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
}

uint32_t PhysicsWorld::colliderAt(const btCollisionObject& o, int childIndex) const {
    // The sign tells the kind of object: positive is a collider's slot, negative a body's slot, 0
    // nothing known. User index -3 with child 1 and solids {4, 9} on body 3 gives collider 9.
    const int ui = o.getUserIndex();
    if (ui > 0) return static_cast<uint32_t>(ui);
    if (ui == 0) return 0;
    const BodyEntry& b = bodies_[static_cast<size_t>(-ui)];
    // Without a usable child index the point is credited to the body's first solid collider, or to
    // none if it has no solids.
    if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return b.solids.empty() ? 0 : b.solids[0];
    return b.solids[static_cast<size_t>(childIndex)];
}

// ---- Registration --------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody& body) {
    if (body.slot_) return;
    uint32_t s = bodies_.add();
    BodyEntry& e = bodies_[s];
    e.body = &body;
    // Bodies and colliders draw from one rising counter, and a component that is switched off and
    // on gets a new, higher number.
    e.serial = nextSerial_++;
    body.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
    uint32_t s = body.slot_;
    if (!s) return;
    BodyEntry& e = bodies_[s];
    // Constraints go before the rigid body they refer to. The joint entries stay, and rebind tries
    // to build them again.
    for (JointEntry& j : joints_)
        if (j.joint && (j.bodyA == s || j.bodyB == s)) dropSpringJoint(j, *world_);
    removeFromWorld(e);
    // Back to the unbound state, so the next rebind finds these colliders a new owner or makes
    // them static.
    for (uint32_t c : e.solids) colliders_[c].body = 0, colliders_[c].childIndex = -1;
    for (uint32_t slot : e.owned)
        if (ColliderEntry& c = colliders_[slot]; c.body == s) {
            detachStandalone(c);
            c.body = 0;
        }
    for (uint32_t w : e.wheels) wheels_[w].body = 0;
    bodies_.remove(s);
    body.slot_ = 0;
    topologyDirty_ = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.slot_) return;
    uint32_t s = colliders_.add();
    ColliderEntry& e = colliders_[s];
    e.collider = &c;
    e.serial = nextSerial_++;
    c.slot_ = s;
    // The shape and the Bullet object wait for rebind, so several components added in one frame
    // are bound together.
    topologyDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    uint32_t s = c.slot_;
    if (!s) return;
    // The tracker goes first, while the slot is still filled, since exit callbacks may ask for
    // this collider's body. The entry is looked up after it, because those callbacks may change
    // the table.
    tracker_.colliderRemoved(*this, colliders_[s].serial);
    ColliderEntry& e = colliders_[s];
    // The body's compound still holds this shape as a child, so it must be rebuilt before the next
    // simulation.
    if (e.body && e.childIndex >= 0) bodies_[e.body].shapeDirty = true;
    if (e.body) std::erase(bodies_[e.body].owned, s);
    detachStandalone(e);
    colliders_.remove(s);
    c.slot_ = 0;
    topologyDirty_ = true;
}

void PhysicsWorld::addWheel(Wheel& w) {
    if (w.slot_) return;
    uint32_t s = wheels_.add();
    wheels_[s].wheel = &w;
    w.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeWheel(Wheel& w) {
    uint32_t s = w.slot_;
    if (!s) return;
    // The link is undone right here, so unlike adding a wheel this needs no rebind.
    if (uint32_t b = wheels_[s].body) std::erase(bodies_[b].wheels, s);
    wheels_.remove(s);
    w.slot_ = 0;
    w.state_.grounded = false;
}

void PhysicsWorld::addJoint(SpringJoint& j) {
    if (j.slot_) return;
    uint32_t s = joints_.add();
    joints_[s].joint = &j;
    j.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeJoint(SpringJoint& j) {
    uint32_t s = j.slot_;
    if (!s) return;
    dropSpringJoint(joints_[s], *world_);
    joints_.remove(s);
    j.slot_ = 0;
}

PhysicsBody* PhysicsWorld::bodyOf(const Collider& c) const {
    // A slot of 0 means the component is not registered, and a body of 0 that it is static or not
    // bound yet.
    if (!c.slot_) return nullptr;
    uint32_t b = colliders_[c.slot_].body;
    return b ? bodies_[b].body : nullptr;
}

PhysicsBody* PhysicsWorld::bodyOf(const Wheel& w) const {
    if (!w.slot_) return nullptr;
    uint32_t b = wheels_[w.slot_].body;
    return b ? bodies_[b].body : nullptr;
}

// ---- Binding colliders to bodies ---------------------------------------------------

uint32_t PhysicsWorld::findOwner(const Collider& c) const {
    // Takes the nearest registered body, starting at the collider's own object. A disabled body
    // has no slot and is passed over, so its colliders go to a body further up or become static.
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (Component* comp : o->components())
            if (auto* b = detail::componentAs<PhysicsBody>(comp); b && b->slot_) return b->slot_;
    return 0;
}

bool PhysicsWorld::relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& p, Quat& q) const {
    // Composes the local transforms from the collider up to the body, so the pose is
    // exact and costs no world-matrix work. False when the body is no longer above.
    p = Vec3{};
    q = Quat{};
    for (const SceneObject* o = &c.object(); o; o = o->parent()) {
        if (o == &bodyObject) {
            // The body's scale goes in last, giving a position in world lengths but in the body's
            // unturned, unscaled frame. A collider 1 along x under a body of scale 2 gets p =
            // (2,0,0).
            p = scale(o->transform().lossyScale(), p);
            return true;
        }
        const Transform& t = o->transform();
        // One level up: scale by this object, turn, then shift, so p moves from the object's frame
        // into its parent's.
        p = t.localPosition() + t.localRotation() * scale(t.localScale(), p);
        q = t.localRotation() * q;
    }
    return false;
}

void PhysicsWorld::rebind() {
    // Cleared at the start, so a change reported while binding is kept for another pass.
    topologyDirty_ = false;
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (!e.collider) continue;
        e.syncedAt = 0;  // the next sync works its pose out again
        uint32_t owner = findOwner(*e.collider);
        bool trigger = e.collider->isTrigger;
        // Nothing to do if owner and kind are unchanged and the collider already has its own
        // object or a place in a compound.
        if (owner == e.body && trigger == e.trigger && (e.object || e.childIndex >= 0)) continue;
        // The old owner loses a child shape and the new one gains one further down, so both get
        // rebuilt.
        if (e.body && e.childIndex >= 0) bodies_[e.body].shapeDirty = true;
        detachStandalone(e);
        e.childIndex = -1;
        if (e.body) std::erase(bodies_[e.body].owned, s);
        if (owner) {
            auto& owned = bodies_[owner].owned;
            // Inserted at its sorted place, because owned is kept in ascending slot order.
            owned.insert(std::lower_bound(owned.begin(), owned.end(), s), s);
        }
        e.body = owner;
        e.trigger = trigger;
        if (owner && !trigger) bodies_[owner].shapeDirty = true;
    }
    for (uint32_t s = 1; s < wheels_.size(); ++s) {
        WheelEntry& w = wheels_[s];
        if (!w.wheel) continue;
        uint32_t owner = 0;
        if (PhysicsBody* b = w.wheel->getComponentInParent<PhysicsBody>(); b && b->slot_) owner = b->slot_;
        if (owner == w.body) continue;
        if (w.body) std::erase(bodies_[w.body].wheels, s);
        w.body = owner;
        if (owner) bodies_[owner].wheels.push_back(s);
    }
    bodyOrder_.clear();
    // Runs after all colliders have their owners, since rebuildBody gathers the ones whose body is
    // this slot.
    for (uint32_t s = 1; s < bodies_.size(); ++s) {
        BodyEntry& b = bodies_[s];
        if (!b.body) continue;
        b.depth = depthOf(b.body->object());
        bodyOrder_.push_back(s);
        if (b.shapeDirty || !b.rb) rebuildBody(s);
    }
    // Parents come before children whatever their age: depth 0 with serial 9 goes before depth 1
    // with serial 2. Serials settle equal depths, so the order is the same on each run.
    std::sort(bodyOrder_.begin(), bodyOrder_.end(), [this](uint32_t a, uint32_t b) {
        const BodyEntry &x = bodies_[a], &y = bodies_[b];
        return x.depth != y.depth ? x.depth < y.depth : x.serial < y.serial;
    });
    bodyTriggers_.clear();
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (e.collider && !e.object && (e.trigger || !e.body)) attachStandalone(s);
        // Triggers that belong to a body are separate Bullet objects and have to be moved along
        // with it; this lists them.
        if (e.object && e.body) bodyTriggers_.push_back(s);
    }
    // Joints come last because a constraint needs the rigid bodies built above.
    for (JointEntry& j : joints_)
        if (j.joint && !j.constraint) buildSpringJoint(j, bodies_, *world_);
}

void PhysicsWorld::attachStandalone(uint32_t slot) {
    ColliderEntry& e = colliders_[slot];
    if (!e.shape.fits(*e.collider)) e.shape.build(*e.collider);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(e.shape.bullet.get());
    const Transform& t = e.collider->object().transform();
    Vec3 centre = e.shape.key.scaledCenter();
    if (e.body) {
        relativePose(*e.collider, bodies_[e.body].body->object(), e.poseP, e.poseQ);
        // The Bullet shape is centred on its own origin, so the collider's scaled centre is added
        // to the pose here.
        e.poseP = e.poseP + e.poseQ * centre;
        const Transform& bt = bodies_[e.body].body->object().transform();
        o->setWorldTransform(toBt(bt.position() + bt.rotation() * e.poseP, bt.rotation() * e.poseQ));
    } else {
        // For a static collider the plain transform pose is stored, without the centre, and the
        // centre is added only for Bullet.
        e.poseP = t.position();
        e.poseQ = t.rotation();
        e.root = &e.collider->object().root();
        o->setWorldTransform(toBt(e.poseP + e.poseQ * centre, e.poseQ));
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // The flag keeps the overlap reports but stops the solver from pushing anything, which is what
    // a trigger needs.
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setFriction(e.collider->friction);
    o->setRestitution(e.collider->bounciness);
    // Positive, so colliderAt reads it as a collider slot; slot numbers start at 1.
    o->setUserIndex(static_cast<int>(slot));
    o->setUserIndex2(static_cast<int>(e.body));
    e.layer = e.collider->object().layer();
    o->setUserIndex3(e.layer);
    // The Bullet groups let everything through; which layers meet is left to the overlap filter
    // set in the constructor.
    world_->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    e.object = std::move(o);
    e.box.known = false;
}

void PhysicsWorld::detachStandalone(ColliderEntry& e) {
    if (!e.object) return;
    // The world holds a plain pointer, so the object has to leave it before it is freed.
    world_->removeCollisionObject(e.object.get());
    e.object.reset();
}

void PhysicsWorld::removeFromWorld(BodyEntry& b) {
    // The flag makes a second call harmless. The rigid body itself is kept for reuse.
    if (b.rb && b.inWorld) world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsWorld::rebuildBody(uint32_t slot) {
    BodyEntry& b = bodies_[slot];
    PhysicsBody& body = *b.body;
    removeFromWorld(b);
    b.box.known = false;
    b.shapeDirty = false;
    b.solids.clear();
    b.compound = std::make_unique<btCompoundShape>(false);
    const SceneObject& bodyObject = body.object();
    // Solid colliders in slot order; the centre of mass is where their volumes balance.
    Vec3 weighted;
    double volume = 0;
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (!e.collider || e.body != slot || e.trigger) continue;
        if (!e.shape.fits(*e.collider)) e.shape.build(*e.collider);
        Vec3 centre = e.shape.key.scaledCenter();
        relativePose(*e.collider, bodyObject, e.poseP, e.poseQ);
        e.poseP = e.poseP + e.poseQ * centre;
        btVector3 lo, hi;
        e.shape.bullet->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        // Weighs each collider by its bounding box, not its exact volume. The lower limit gives a
        // flat shape a small weight, so the division below stays valid.
        double v = std::max(ext.x() * ext.y() * ext.z(), 1e-9);
        weighted += e.poseP * v;
        volume += v;
        // Must equal the position at which the shape is added to the compound below, because
        // colliderAt looks solids up by this index.
        e.childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(s);
    }
    // A volume of 1 at x = 0 and one of 3 at x = 4 balance at 12 / 4 = 3. A centre set by code is
    // left alone.
    if (!body.state_.customCenterOfMass) body.state_.centerOfMass = volume > 0 ? weighted / volume : Vec3{};
    b.com = body.state_.centerOfMass;
    for (uint32_t s : b.solids) {
        ColliderEntry& e = colliders_[s];
        // Bullet takes a body's origin as its centre of mass, so the children are shifted by minus
        // com, and the body is placed at the object's position plus the turned com.
        b.compound->addChildShape(toBt(e.poseP - b.com, e.poseQ), e.shape.bullet.get());
    }
    btCollisionShape* shape = b.compound.get();
    // A body without solid colliders still moves and falls, but it needs some shape.
    if (b.solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    if (!b.rb) {
        // The mass of 1 only gets the body made; applySettings at the end puts in the real
        // settings.
        btRigidBody::btRigidBodyConstructionInfo info(1.0, nullptr, shape);
        b.rb = std::make_unique<btRigidBody>(info);
        // Negative, which colliderAt reads as a body slot.
        b.rb->setUserIndex(-static_cast<int>(slot));
        b.rb->setUserIndex2(static_cast<int>(slot));
        b.rb->setSleepingThresholds(0.05, 0.05);
        const Transform& t = bodyObject.transform();
        b.rb->setWorldTransform(toBt(t.position() + t.rotation() * b.com, t.rotation()));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        body.object().transform().clearChanged();
    } else {
        // The same rigid body is kept on a rebuild, so constraints pointing to it stay valid.
        b.rb->setCollisionShape(shape);
        const Transform& t = bodyObject.transform();
        b.rb->setWorldTransform(toBt(t.position() + t.rotation() * b.com, t.rotation()));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    }
    if (!b.solids.empty()) {
        // Bullet has one friction and bounciness per body, so the solid in the lowest slot decides
        // for the whole compound.
        const ColliderEntry& first = colliders_[b.solids[0]];
        b.rb->setFriction(first.collider->friction);
        b.rb->setRestitution(first.collider->bounciness);
    }
    applySettings(slot, true);
}

// ---- Ray casts ------------------------------------------------------------------------

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, double maxDistance, LayerMask mask, bool hitTriggers,
                           uint32_t ignoreBody, RaycastHit* hit) {
    Vec3 dir = direction.normalized();
    // A zero direction has no ray to cast, and the negated test also turns away a maxDistance that
    // is not a number.
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    // Brings an infinite distance down to a finite ray end.
    if (maxDistance > 1e7) maxDistance = 1e7;
    if (aabbsStale_) {
        // Bodies moved in the last step; their broadphase boxes catch up lazily, and
        // the next step then skips its own pass.
        refreshBoxes();
        world_->aabbsFresh = true;
        aabbsStale_ = false;
    }
    return raycaster_.cast(*broadphase_, origin, dir, maxDistance, mask, hitTriggers, ignoreBody, hit);
}

// ---- The step -------------------------------------------------------------------------

void PhysicsWorld::physicsStep(double seconds) {
    // Also refuses a step that is not a number.
    if (!(seconds > 0)) return;
    lastStep_ = seconds;
    // Changes found while syncing (a re-parented collider, a new size) are bound at once.
    if (topologyDirty_) rebind();
    // May find changes that need binding, which the second check handles within the same step. The
    // sync is repeated after it, because rebind resets syncedAt.
    syncColliders();
    if (topologyDirty_) {
        rebind();
        syncColliders();
    }
    syncBodies(seconds);
    placeAttachedTriggers(true);
    stepWheels(seconds);
    // One substep of exactly the engine's step: maxSubSteps 0 makes Bullet step by
    // `seconds` with no accumulator of its own.
    world_->stepSimulation(seconds, 0);
    // Bodies have moved, so their broadphase boxes are out of date until a ray cast or the next
    // step renews them.
    world_->aabbsFresh = false;
    aabbsStale_ = true;
    // Comes before the callbacks, so listeners see the poses after the step.
    writeBack();
    placeAttachedTriggers(false);
    tracker_.collect(*this);
    // Last, because callbacks may add or remove components; what they change is bound at the next
    // step.
    tracker_.dispatch(*this);
}

void PhysicsWorld::sceneUnloading() {
    // The old scene's objects go now; their exits are of no interest to anyone.
    tracker_.setSilent(true);
    tracker_.clear();
}

void PhysicsWorld::sceneLoaded(int) { tracker_.setSilent(false); }

}  // namespace engine
