#pragma once
// The physics system: our bodies, colliders, wheels and joints mirrored into one
// Bullet world, stepped once per engine physics step.
//
// Components register in onEnable and leave in onDisable; the world keeps one entry
// per registered component in slot arrays (index 0 unused). Which body a collider
// belongs to is worked out again only when something was added, removed or
// re-parented, so a steady step touches plain arrays and Bullet only.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/physics/ContactTracker.h"
#include "platform/physics.h"
#include "platform/pool.h"

namespace engine {

/// What a collider's Bullet shape was built from; a difference means a rebuild.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center, size, scale;
    double radius = 0, height = 0;
    int direction = 0;
    uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderEntry {
    Collider* collider = nullptr;
    uint32_t serial = 0;  // registration order: the stable id callbacks are sorted by
    uint32_t body = 0;    // owning body slot, 0 = static
    bool trigger = false;
    int layer = 0;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    // Static colliders and triggers are objects of their own; a body's solid colliders
    // are children of its compound shape.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;
    // Pose of the shape relative to the owning body's object (unscaled frame), or the
    // last world pose of a static collider.
    Vec3 poseP;
    Quat poseQ;
    const SceneObject* root = nullptr;  // of a static collider, to notice re-parenting
};

struct BodyEntry {
    PhysicsBody* body = nullptr;
    uint32_t serial = 0;
    int depth = 0;  // in the object tree, so parents write back before children
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    pool::Vector<uint32_t> solids;  // collider slots, in compound child order
    pool::Vector<uint32_t> wheels;  // wheel slots
    bool inWorld = false;
    bool shapeDirty = true;
    // The settings the Bullet body was last given.
    double mass = -1;
    bool kinematic = false, gravity = true;
    uint32_t constraints = 0;
    Vec3 com;
    int layer = 0;
    Vec3 gravityApplied;
    // Velocities before the step, for contact reports.
    Vec3 preVelocity;
    bool moved = false;  // teleported by code this step
};

struct WheelEntry {
    Wheel* wheel = nullptr;
    uint32_t body = 0;
    double motor = 0, brake = 0, steer = 0;  // inputs of the last step: a change wakes the body
};

struct JointEntry {
    SpringJoint* joint = nullptr;
    uint32_t bodyA = 0, bodyB = 0;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

/// Bullet's world, told when every broadphase box is already up to date so the step
/// does not recompute them all a second time.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        if (aabbsFresh) {
            aabbsFresh = false;
            return;
        }
        btDiscreteDynamicsWorld::updateAabbs();
    }
    bool aabbsFresh = false;
};

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void physicsStep(double seconds) override;
    void sceneUnloading() override;
    void sceneLoaded(int buildIndex) override;

    void addBody(PhysicsBody& b);
    void removeBody(PhysicsBody& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addWheel(Wheel& w);
    void removeWheel(Wheel& w);
    void addJoint(SpringJoint& j);
    void removeJoint(SpringJoint& j);

    static uint32_t slotOf(const Collider& c) { return c.slot_; }
    static uint32_t slotOf(const PhysicsBody& b) { return b.slot_; }
    static uint32_t slotOf(const Wheel& w) { return w.slot_; }
    PhysicsBody* bodyOf(const Collider& c) const;
    PhysicsBody* bodyOf(const Wheel& w) const;

    /// Nearest hit; `ignoreBody` (a slot) skips one body's colliders and triggers.
    bool raycast(Vec3 origin, Vec3 direction, double maxDistance, LayerMask mask, bool hitTriggers,
                 uint32_t ignoreBody, RaycastHit* hit);

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    void setIgnoreLayers(int a, int b, bool ignore);
    bool ignoresLayers(int a, int b) const;

    // For the filter callback and the contact tracker.
    bool shouldCollide(const btCollisionObject& a, const btCollisionObject& b) const;
    /// The collider a manifold point or ray hit belongs to: the object and the compound child.
    uint32_t colliderAt(const btCollisionObject& o, int childIndex) const;
    ColliderEntry& colliderEntry(uint32_t slot) { return colliders_[slot]; }
    BodyEntry& bodyEntry(uint32_t slot) { return bodies_[slot]; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }
    Vec3 preStepVelocity(const PhysicsBody& b) const { return bodies_[b.slot_].preVelocity; }

private:
    void loadLayerMatrix();
    void rebind();
    uint32_t findOwner(const Collider& c) const;
    void buildShape(ColliderEntry& e);
    ShapeKey shapeKeyOf(const Collider& c) const;
    void rebuildBody(uint32_t slot);
    void removeFromWorld(BodyEntry& b);
    void attachStandalone(uint32_t slot);
    void detachStandalone(ColliderEntry& e);
    void buildJoint(JointEntry& j);
    void dropJoint(JointEntry& j);
    bool relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& p, Quat& q) const;

    // PhysicsWorldSync.cpp: the per-step work around Bullet's step.
    void applySettings(uint32_t slot, bool force);
    void syncBodies(double dt);
    void syncColliders();
    /// Moves body-borne triggers with their bodies: those of moved bodies only, or all
    /// awake ones after the step.
    void placeAttachedTriggers(bool movedOnly);
    void writeBack();
    // PhysicsWorldWheels.cpp: suspension rays and tyre forces.
    void stepWheels(double dt);
    void updateSprungMasses(BodyEntry& b);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<BulletWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<BodyEntry> bodies_{1};
    std::vector<ColliderEntry> colliders_{1};
    std::vector<WheelEntry> wheels_{1};
    std::vector<JointEntry> joints_{1};
    std::vector<uint32_t> freeBodies_, freeColliders_, freeWheels_, freeJoints_;
    std::vector<uint32_t> bodyOrder_;  // live body slots, parents first
    uint32_t nextSerial_ = 1;
    bool topologyDirty_ = false;
    bool aabbsStale_ = false;
    double lastStep_ = 0.02;

    Vec3 gravity_{0.0, -9.81, 0.0};
    std::array<uint32_t, 32> ignoreMask_{};  // bit b of entry a: layers a and b pass through each other

    ContactTracker tracker_;
};

/// Registers the physics component types. Idempotent.
void registerPhysicsComponents();

}  // namespace engine
