#pragma once
// What the physics world keeps per registered component: one entry per body, collider,
// wheel and joint, each in a slot table of its kind. Plain data; the world fills it.

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/physics/ShapeBinding.h"
#include "engine/physics/SlotTable.h"
#include "platform/physics.h"
#include "platform/pool.h"

namespace engine {

/// The broadphase box Bullet last gave an object that code moves (a static collider, a
/// trigger, a kinematic body), and the object's update revision then (Bullet counts every
/// setting of its pose, shape and the like): while the pose and the shape stay, Bullet would
/// work out the very same box again. A change inside its shape forgets the box.
struct BoxMemo {
    int revision = 0;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    bool known = false;
};

struct ColliderEntry {
    Collider* collider = nullptr;
    uint32_t serial = 0;  // registration order: the stable id callbacks are sorted by
    uint32_t body = 0;    // owning body slot, 0 = static
    bool trigger = false;
    int layer = 0;
    ShapeBinding shape;
    // Static colliders and triggers are objects of their own; a body's solid colliders
    // are children of its compound shape.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;
    // Pose of the shape relative to the owning body's object (unscaled frame), or the
    // last world pose of a static collider.
    Vec3 poseP;
    Quat poseQ;
    const SceneObject* root = nullptr;  // of a static collider, to notice re-parenting
    BoxMemo box;  // of its own object
    // Transform::writeCount() when the pose and the shape's scale were last worked out
    // (0: not since it was bound); while no transform they come from is written after
    // it, they still hold.
    uint64_t syncedAt = 0;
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
    // Every collider slot whose owner this body is (solids and triggers), ascending, so a
    // removal visits its own colliders instead of every collider of the world.
    pool::Vector<uint32_t> owned;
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
    BoxMemo box;  // of a kinematic body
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

using BodyTable = SlotTable<BodyEntry>;
using ColliderTable = SlotTable<ColliderEntry>;
using WheelTable = SlotTable<WheelEntry>;
using JointTable = SlotTable<JointEntry>;

}  // namespace engine
