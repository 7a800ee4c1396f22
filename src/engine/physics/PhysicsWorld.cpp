#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cassert>

#include "engine/core/EngineState.h"
#include "engine/physics/BulletAllocator.h"
#include "engine/physics/BulletMath.h"

namespace engine {

namespace {
// userIndex of a Bullet object: > 0 a collider slot (static collider or trigger),
// < 0 minus a body slot (a body's compound). userIndex2: the owning body slot, 0 = static.
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return world.shouldCollide(*static_cast<btCollisionObject*>(a->m_clientObject),
                                   *static_cast<btCollisionObject*>(b->m_clientObject));
    }
    const PhysicsWorld& world;
};

template <class Entry>
uint32_t allocate(std::vector<Entry>& list, std::vector<uint32_t>& freeSlots) {
    if (!freeSlots.empty()) {
        uint32_t s = freeSlots.back();
        freeSlots.pop_back();
        return s;
    }
    list.emplace_back();
    return static_cast<uint32_t>(list.size() - 1);
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}
}  // namespace

PhysicsWorld::PhysicsWorld() {
    installBulletAllocator();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<BulletWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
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
    for (JointEntry& j : joints_) dropJoint(j);
    for (ColliderEntry& c : colliders_) detachStandalone(c);
    for (BodyEntry& b : bodies_) removeFromWorld(b);
}

void PhysicsWorld::loadLayerMatrix() {
    ignoreMask_.fill(0);
    if (!hasState()) return;
    const nlohmann::json& project = projectSettings();
    auto it = project.find("physicsLayerMatrix");
    if (it == project.end() || !it->is_array()) return;
    for (const auto& pair : *it) {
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
    if (ignore) {
        ignoreMask_[a] |= 1u << b;
        ignoreMask_[b] |= 1u << a;
    } else {
        ignoreMask_[a] &= ~(1u << b);
        ignoreMask_[b] &= ~(1u << a);
    }
    // Pairs already found stay until their objects re-enter the broadphase: put
    // everything back in at the next step.
    topologyDirty_ = true;
    for (ColliderEntry& c : colliders_) detachStandalone(c);
    for (BodyEntry& b : bodies_) b.shapeDirty = b.body != nullptr;
}

bool PhysicsWorld::ignoresLayers(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoreMask_[a] >> b) & 1u;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
}

bool PhysicsWorld::shouldCollide(const btCollisionObject& a, const btCollisionObject& b) const {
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

uint32_t PhysicsWorld::colliderAt(const btCollisionObject& o, int childIndex) const {
    const int ui = o.getUserIndex();
    if (ui > 0) return static_cast<uint32_t>(ui);
    if (ui == 0) return 0;
    const BodyEntry& b = bodies_[static_cast<size_t>(-ui)];
    if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return b.solids.empty() ? 0 : b.solids[0];
    return b.solids[static_cast<size_t>(childIndex)];
}

// ---- Registration --------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody& body) {
    if (body.slot_) return;
    uint32_t s = allocate(bodies_, freeBodies_);
    BodyEntry& e = bodies_[s];
    e = BodyEntry{};
    e.body = &body;
    e.serial = nextSerial_++;
    body.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
    uint32_t s = body.slot_;
    if (!s) return;
    BodyEntry& e = bodies_[s];
    for (JointEntry& j : joints_)
        if (j.joint && (j.bodyA == s || j.bodyB == s)) dropJoint(j);
    removeFromWorld(e);
    for (uint32_t c : e.solids) colliders_[c].body = 0, colliders_[c].childIndex = -1;
    for (ColliderEntry& c : colliders_)
        if (c.body == s) {
            detachStandalone(c);
            c.body = 0;
        }
    for (uint32_t w : e.wheels) wheels_[w].body = 0;
    e = BodyEntry{};
    body.slot_ = 0;
    freeBodies_.push_back(s);
    topologyDirty_ = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.slot_) return;
    uint32_t s = allocate(colliders_, freeColliders_);
    ColliderEntry& e = colliders_[s];
    e = ColliderEntry{};
    e.collider = &c;
    e.serial = nextSerial_++;
    c.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    uint32_t s = c.slot_;
    if (!s) return;
    tracker_.colliderRemoved(*this, colliders_[s].serial);
    ColliderEntry& e = colliders_[s];
    if (e.body && e.childIndex >= 0) bodies_[e.body].shapeDirty = true;
    detachStandalone(e);
    e = ColliderEntry{};
    c.slot_ = 0;
    freeColliders_.push_back(s);
    topologyDirty_ = true;
}

void PhysicsWorld::addWheel(Wheel& w) {
    if (w.slot_) return;
    uint32_t s = allocate(wheels_, freeWheels_);
    wheels_[s] = WheelEntry{};
    wheels_[s].wheel = &w;
    w.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeWheel(Wheel& w) {
    uint32_t s = w.slot_;
    if (!s) return;
    if (uint32_t b = wheels_[s].body) std::erase(bodies_[b].wheels, s);
    wheels_[s] = WheelEntry{};
    w.slot_ = 0;
    w.state_.grounded = false;
    freeWheels_.push_back(s);
}

void PhysicsWorld::addJoint(SpringJoint& j) {
    if (j.slot_) return;
    uint32_t s = allocate(joints_, freeJoints_);
    joints_[s] = JointEntry{};
    joints_[s].joint = &j;
    j.slot_ = s;
    topologyDirty_ = true;
}

void PhysicsWorld::removeJoint(SpringJoint& j) {
    uint32_t s = j.slot_;
    if (!s) return;
    dropJoint(joints_[s]);
    joints_[s] = JointEntry{};
    j.slot_ = 0;
    freeJoints_.push_back(s);
}

PhysicsBody* PhysicsWorld::bodyOf(const Collider& c) const {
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
            p = scale(o->transform().lossyScale(), p);
            return true;
        }
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation() * scale(t.localScale(), p);
        q = t.localRotation() * q;
    }
    return false;
}

void PhysicsWorld::rebind() {
    topologyDirty_ = false;
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (!e.collider) continue;
        uint32_t owner = findOwner(*e.collider);
        bool trigger = e.collider->isTrigger;
        if (owner == e.body && trigger == e.trigger && (e.object || e.childIndex >= 0)) continue;
        if (e.body && e.childIndex >= 0) bodies_[e.body].shapeDirty = true;
        detachStandalone(e);
        e.childIndex = -1;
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
    for (uint32_t s = 1; s < bodies_.size(); ++s) {
        BodyEntry& b = bodies_[s];
        if (!b.body) continue;
        b.depth = depthOf(b.body->object());
        bodyOrder_.push_back(s);
        if (b.shapeDirty || !b.rb) rebuildBody(s);
    }
    std::sort(bodyOrder_.begin(), bodyOrder_.end(), [this](uint32_t a, uint32_t b) {
        const BodyEntry &x = bodies_[a], &y = bodies_[b];
        return x.depth != y.depth ? x.depth < y.depth : x.serial < y.serial;
    });
    for (uint32_t s = 1; s < colliders_.size(); ++s) {
        ColliderEntry& e = colliders_[s];
        if (e.collider && !e.object && (e.trigger || !e.body)) attachStandalone(s);
    }
    for (JointEntry& j : joints_)
        if (j.joint && !j.constraint) buildJoint(j);
}

ShapeKey PhysicsWorld::shapeKeyOf(const Collider& c) const {
    ShapeKey k;
    k.shape = c.shape();
    k.scale = c.object().transform().lossyScale();
    switch (c.shape()) {
        case ColliderShape::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case ColliderShape::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case ColliderShape::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            k.direction = s.direction;
            break;
        }
        case ColliderShape::Mesh: k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion_; break;
    }
    return k;
}

void PhysicsWorld::buildShape(ColliderEntry& e) {
    const Collider& c = *e.collider;
    e.key = shapeKeyOf(c);
    const Vec3 sc{std::abs(e.key.scale.x), std::abs(e.key.scale.y), std::abs(e.key.scale.z)};
    const double maxScale = std::max({sc.x, sc.y, sc.z});
    e.meshInterface.reset();
    switch (c.shape()) {
        case ColliderShape::Box: {
            Vec3 h = scale(e.key.size, sc) * 0.5;
            auto box = std::make_unique<btBoxShape>(btVector3(std::max(h.x, 1e-4), std::max(h.y, 1e-4), std::max(h.z, 1e-4)));
            // Bullet's default margin would round a box's edges by 4 cm: keep boxes sharp.
            box->setMargin(std::min({0.04, h.x * 0.1, h.y * 0.1, h.z * 0.1}));
            e.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            e.shape = std::make_unique<btSphereShape>(std::max(e.key.radius * maxScale, 1e-4));
            break;
        case ColliderShape::Capsule: {
            int axis = std::clamp(e.key.direction, 0, 2);
            double axisScale = axis == 0 ? sc.x : axis == 1 ? sc.y : sc.z;
            double otherScale = axis == 0 ? std::max(sc.y, sc.z) : axis == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
            double r = std::max(e.key.radius * otherScale, 1e-4);
            double cyl = std::max(e.key.height * axisScale - 2.0 * r, 0.0);
            if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1) e.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ColliderShape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            size_t tris = m.triangles.size() / 3;
            bool valid = tris > 0;
            for (uint32_t i : m.triangles) valid = valid && i < m.vertices.size();
            if (!valid) {
                if (!m.triangles.empty() || !m.mesh.empty())
                    logLine("MeshCollider on ", c.object().name(), ": no usable triangles; the collider is empty");
                e.shape = std::make_unique<btEmptyShape>();
                break;
            }
            e.meshVertices.resize(m.vertices.size() * 3);
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                Vec3 v = scale(m.vertices[i], e.key.scale);
                e.meshVertices[i * 3] = v.x;
                e.meshVertices[i * 3 + 1] = v.y;
                e.meshVertices[i * 3 + 2] = v.z;
            }
            e.meshIndices.assign(m.triangles.begin(), m.triangles.begin() + static_cast<long>(tris * 3));
            e.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(tris), e.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(m.vertices.size()), e.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshInterface.get(), true);
            break;
        }
    }
}

void PhysicsWorld::attachStandalone(uint32_t slot) {
    ColliderEntry& e = colliders_[slot];
    if (!e.shape || !(e.key == shapeKeyOf(*e.collider))) buildShape(e);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(e.shape.get());
    const Transform& t = e.collider->object().transform();
    Vec3 centre = e.key.shape == ColliderShape::Mesh ? Vec3{} : scale(e.key.center, e.key.scale);
    if (e.body) {
        relativePose(*e.collider, bodies_[e.body].body->object(), e.poseP, e.poseQ);
        e.poseP = e.poseP + e.poseQ * centre;
        const Transform& bt = bodies_[e.body].body->object().transform();
        o->setWorldTransform(toBt(bt.position() + bt.rotation() * e.poseP, bt.rotation() * e.poseQ));
    } else {
        e.poseP = t.position();
        e.poseQ = t.rotation();
        e.root = &e.collider->object().root();
        o->setWorldTransform(toBt(e.poseP + e.poseQ * centre, e.poseQ));
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setFriction(e.collider->friction);
    o->setRestitution(e.collider->bounciness);
    o->setUserIndex(static_cast<int>(slot));
    o->setUserIndex2(static_cast<int>(e.body));
    e.layer = e.collider->object().layer();
    o->setUserIndex3(e.layer);
    world_->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    e.object = std::move(o);
}

void PhysicsWorld::detachStandalone(ColliderEntry& e) {
    if (!e.object) return;
    world_->removeCollisionObject(e.object.get());
    e.object.reset();
}

void PhysicsWorld::removeFromWorld(BodyEntry& b) {
    if (b.rb && b.inWorld) world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsWorld::rebuildBody(uint32_t slot) {
    BodyEntry& b = bodies_[slot];
    PhysicsBody& body = *b.body;
    removeFromWorld(b);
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
        if (!e.shape || !(e.key == shapeKeyOf(*e.collider))) buildShape(e);
        Vec3 centre = e.key.shape == ColliderShape::Mesh ? Vec3{} : scale(e.key.center, e.key.scale);
        relativePose(*e.collider, bodyObject, e.poseP, e.poseQ);
        e.poseP = e.poseP + e.poseQ * centre;
        btVector3 lo, hi;
        e.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        double v = std::max(ext.x() * ext.y() * ext.z(), 1e-9);
        weighted += e.poseP * v;
        volume += v;
        e.childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(s);
    }
    if (!body.state_.customCenterOfMass) body.state_.centerOfMass = volume > 0 ? weighted / volume : Vec3{};
    b.com = body.state_.centerOfMass;
    for (uint32_t s : b.solids) {
        ColliderEntry& e = colliders_[s];
        b.compound->addChildShape(toBt(e.poseP - b.com, e.poseQ), e.shape.get());
    }
    btCollisionShape* shape = b.compound.get();
    if (b.solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0, nullptr, shape);
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserIndex(-static_cast<int>(slot));
        b.rb->setUserIndex2(static_cast<int>(slot));
        b.rb->setSleepingThresholds(0.05, 0.05);
        const Transform& t = bodyObject.transform();
        b.rb->setWorldTransform(toBt(t.position() + t.rotation() * b.com, t.rotation()));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        body.object().transform().clearChanged();
    } else {
        b.rb->setCollisionShape(shape);
        const Transform& t = bodyObject.transform();
        b.rb->setWorldTransform(toBt(t.position() + t.rotation() * b.com, t.rotation()));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    }
    if (!b.solids.empty()) {
        const ColliderEntry& first = colliders_[b.solids[0]];
        b.rb->setFriction(first.collider->friction);
        b.rb->setRestitution(first.collider->bounciness);
    }
    applySettings(slot, true);
}

// ---- Joints -----------------------------------------------------------------------

void PhysicsWorld::buildJoint(JointEntry& j) {
    SpringJoint& joint = *j.joint;
    PhysicsBody* a = joint.getComponent<PhysicsBody>();
    if (!a || !a->slot_ || !bodies_[a->slot_].rb) return;
    PhysicsBody* other = joint.connectedBody.get();
    if (other && (!other->slot_ || !bodies_[other->slot_].rb)) return;
    BodyEntry& ea = bodies_[a->slot_];
    btRigidBody& ra = *ea.rb;
    // Frames at the anchor, in each body's centre-of-mass frame, aligned with body A.
    btTransform inA = toBt(joint.anchor - ea.com, Quat{});
    const Transform& ta = a->object().transform();
    Vec3 worldAnchor = ta.position() + ta.rotation() * joint.anchor;
    if (other) {
        BodyEntry& eb = bodies_[other->slot_];
        const Transform& tb = other->object().transform();
        if (joint.autoConfigureConnectedAnchor) joint.connectedAnchor = tb.inverseTransformDirection(worldAnchor - tb.position());
        btTransform inB = toBt(joint.connectedAnchor - eb.com, tb.rotation().inverse() * ta.rotation());
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(ra, *eb.rb, inA, inB);
        j.bodyB = other->slot_;
    } else {
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(ra, inA);
        // The one-body form ties body A to a fixed frame at its current anchor.
        j.constraint->setFrames(inA, toBt(worldAnchor, ta.rotation()));
        j.bodyB = 0;
    }
    j.bodyA = a->slot_;
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    auto limits = [](double limit, double unit, double& lo, double& hi) {
        if (limit < 0) lo = 1, hi = -1;  // free
        else lo = -limit * unit, hi = limit * unit;
    };
    for (int axis = 0; axis < 3; ++axis) {
        double lo, hi;
        limits((&joint.linearLimit.x)[axis], 1.0, lo, hi);
        c.setLimit(axis, lo, hi);
        limits((&joint.angularLimit.x)[axis], kDeg2Rad, lo, hi);
        c.setLimit(axis + 3, lo, hi);
        if (joint.linearSpring > 0) {
            c.enableSpring(axis, true);
            c.setStiffness(axis, joint.linearSpring);
            c.setDamping(axis, joint.linearDamper);
        }
        if (joint.angularSpring > 0) {
            c.enableSpring(axis + 3, true);
            c.setStiffness(axis + 3, joint.angularSpring);
            c.setDamping(axis + 3, joint.angularDamper);
        }
    }
    c.setEquilibriumPoint();
    world_->addConstraint(j.constraint.get(), !joint.enableCollision);
}

void PhysicsWorld::dropJoint(JointEntry& j) {
    if (!j.constraint) return;
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = 0;
}

// ---- Ray casts ------------------------------------------------------------------------

namespace {

// Slab test of a ray against a box centred at its frame's origin. A ray that starts
// inside the box does not hit it (a car's rays do not see the car they start in).
bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& dir,
            double length, double& t, btVector3& normal) {
    const btVector3 o = pose.invXform(from);
    const btVector3 d = pose.getBasis().transpose() * dir;
    double tMin = 0, tMax = length;
    int axis = -1;
    double side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-15) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        double inv = 1.0 / d[i];
        double t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
        double s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tMin) tMin = t1, axis = i, side = s;
        if (t2 < tMax) tMax = t2;
        if (tMin > tMax) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = pose.getBasis() * n;
    t = tMin;
    return true;
}

struct RayQuery final : btBroadphaseRayCallback {
    PhysicsWorld* world;
    btCollisionWorld* bullet;
    btVector3 from, to, dir;
    double length;
    LayerMask mask;
    bool hitTriggers;
    int ignoreBody;
    double best;  // distance of the nearest hit so far
    uint32_t collider = 0;
    btVector3 normal;

    void shape(const btCollisionObject& o, const btCollisionShape& s, const btTransform& pose, uint32_t slot) {
        const ColliderEntry& e = world->colliderEntry(slot);
        // A collider switched off since the last step is still in its body's compound
        // shape until the next rebuild: it is gone for ray casts already.
        if (!e.collider) return;
        if (!((mask >> e.collider->object().layer()) & 1u)) return;
        double t;
        btVector3 n;
        if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!rayBox(pose, static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin(), from, dir, best, t, n)) return;
        } else {
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btCollisionObjectWrapper wrap(nullptr, &s, &o, pose, -1, -1);
            btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to), &wrap, cb);
            if (!cb.hasHit()) return;
            t = cb.m_closestHitFraction * length;
            n = cb.m_hitNormalWorld;
            if (t >= best) return;
        }
        best = t;
        collider = slot;
        normal = n;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody && o->getUserIndex2() == ignoreBody) return true;
        if (!hitTriggers && !o->hasContactResponse()) return true;
        const int ui = o->getUserIndex();
        if (ui > 0) {
            shape(*o, *o->getCollisionShape(), o->getWorldTransform(), static_cast<uint32_t>(ui));
        } else if (ui < 0) {
            const BodyEntry& b = world->bodyEntry(static_cast<uint32_t>(-ui));
            if (b.solids.empty()) return true;
            const int children = std::min(b.compound->getNumChildShapes(), static_cast<int>(b.solids.size()));
            for (int i = 0; i < children; ++i)
                shape(*o, *b.compound->getChildShape(i), o->getWorldTransform() * b.compound->getChildTransform(i),
                      b.solids[static_cast<size_t>(i)]);
        }
        // Later candidates need only be searched up to the nearest hit.
        m_lambda_max = best / length;
        return true;
    }
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, double maxDistance, LayerMask mask, bool hitTriggers,
                           uint32_t ignoreBody, RaycastHit* hit) {
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    if (maxDistance > 1e7) maxDistance = 1e7;
    if (aabbsStale_) {
        // Bodies moved in the last step; their broadphase boxes catch up lazily, and
        // the next step then skips its own pass.
        world_->aabbsFresh = false;
        world_->updateAabbs();
        world_->aabbsFresh = true;
        aabbsStale_ = false;
    }
    RayQuery q;
    q.world = this;
    q.bullet = world_.get();
    q.from = toBt(origin);
    q.dir = toBt(dir);
    q.to = toBt(origin + dir * maxDistance);
    q.length = maxDistance;
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    q.ignoreBody = static_cast<int>(ignoreBody);
    q.best = maxDistance;
    btVector3 d = q.to - q.from;
    for (int i = 0; i < 3; ++i) q.m_rayDirectionInverse[i] = d[i] == 0.0 ? BT_LARGE_FLOAT : 1.0 / d[i];
    for (int i = 0; i < 3; ++i) q.m_signs[i] = q.m_rayDirectionInverse[i] < 0.0;
    q.m_lambda_max = 1.0;
    broadphase_->rayTest(q.from, q.to, q);
    if (!q.collider) return false;
    if (hit) {
        const ColliderEntry& e = colliders_[q.collider];
        hit->distance = q.best;
        hit->point = origin + dir * q.best;
        hit->normal = fromBt(q.normal).normalized();
        hit->collider = e.collider;
        hit->body = e.body ? bodies_[e.body].body : nullptr;
    }
    return true;
}

// ---- The step -------------------------------------------------------------------------

void PhysicsWorld::physicsStep(double seconds) {
    if (!(seconds > 0)) return;
    lastStep_ = seconds;
    // Changes found while syncing (a re-parented collider, a new size) are bound at once.
    if (topologyDirty_) rebind();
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
    world_->aabbsFresh = false;
    aabbsStale_ = true;
    writeBack();
    placeAttachedTriggers(false);
    tracker_.collect(*this);
    tracker_.dispatch(*this);
}

void PhysicsWorld::sceneUnloading() {
    // The old scene's objects go now; their exits are of no interest to anyone.
    tracker_.setSilent(true);
    tracker_.clear();
}

void PhysicsWorld::sceneLoaded(int) { tracker_.setSilent(false); }

}  // namespace engine
