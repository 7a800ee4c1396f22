#pragma once
// The physics system: our bodies, colliders, wheels and joints mirrored into one
// Bullet world, stepped once per engine physics step.
//
// Components register in onEnable and leave in onDisable; the world keeps one entry
// per registered component in slot tables (PhysicsEntries.h). Which body a collider
// belongs to is worked out again only when something was added, removed or
// re-parented, so a steady step touches plain arrays and Bullet only.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/physics/ColliderRaycaster.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsEntries.h"
#include "platform/physics.h"

namespace engine {

class PhysicsWorld;

/// Bullet's world, told when every broadphase box is already up to date so the step
/// does not recompute them all a second time, and refreshing them through its owner.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    BulletWorld(PhysicsWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}
    void updateAabbs() override;
    bool aabbsFresh = false;

private:
    PhysicsWorld& owner_;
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
    bool ignoresLayers(int a, int b) const { return filter_.ignoresLayers(a, b); }

    // For the contact tracker.
    /// The collider a manifold point or ray hit belongs to: the object and the compound child.
    uint32_t colliderAt(const btCollisionObject& o, int childIndex) const;
    ColliderEntry& colliderEntry(uint32_t slot) { return colliders_[slot]; }
    BodyEntry& bodyEntry(uint32_t slot) { return bodies_[slot]; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }
    Vec3 preStepVelocity(const PhysicsBody& b) const { return bodies_[b.slot_].preVelocity; }

    /// Brings every active object's broadphase box up to date, as Bullet's own pass does,
    /// with the same effect on the broadphase; boxes that cannot have changed are not
    /// worked out again.
    void refreshBoxes();

private:
    void loadLayerMatrix();
    void rebind();
    uint32_t findOwner(const Collider& c) const;
    void rebuildBody(uint32_t slot);
    void removeFromWorld(BodyEntry& b);
    void attachStandalone(uint32_t slot);
    void detachStandalone(ColliderEntry& e);
    bool relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& p, Quat& q) const;

    // PhysicsWorldSync.cpp: the per-step work around Bullet's step.
    void applySettings(uint32_t slot, bool force);
    void syncBodies(double dt);
    void syncColliders();
    /// Moves body-borne triggers with their bodies: those of moved bodies only, or all
    /// awake ones after the step.
    void placeAttachedTriggers(bool movedOnly);
    /// Bullet's box of one object, remembered for `refreshBoxes`.
    void updateBox(btCollisionObject& o);
    BoxMemo* boxMemoOf(const btCollisionObject& o);
    void writeBack();
    // PhysicsWorldWheels.cpp: suspension rays and tyre forces.
    void stepWheels(double dt);
    void updateSprungMasses(BodyEntry& b);

    CollisionFilter filter_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<BulletWorld> world_;

    BodyTable bodies_;
    ColliderTable colliders_;
    WheelTable wheels_;
    JointTable joints_;
    ColliderRaycaster raycaster_{bodies_, colliders_};
    std::vector<uint32_t> bodyOrder_;  // live body slots, parents first
    // Collider slots that were body-borne triggers at the last rebind, ascending: only
    // a rebind makes new ones, so the per-step placement need not visit every collider.
    std::vector<uint32_t> bodyTriggers_;
    uint32_t nextSerial_ = 1;
    bool topologyDirty_ = false;
    bool aabbsStale_ = false;
    double lastStep_ = 0.02;

    Vec3 gravity_{0.0, -9.81, 0.0};

    ContactTracker tracker_;
};

/// Registers the physics component types. Idempotent.
void registerPhysicsComponents();

}  // namespace engine
