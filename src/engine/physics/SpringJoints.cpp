/*
 * Builds and removes the Bullet constraint behind a spring joint. The build looks up the bodies by
 * slot, works out the anchor frames, sets limits and springs for three linear and three angular
 * axes, and hands the constraint to the world last. The entry owns the constraint while the world
 * holds a plain pointer to it, so removal from the world comes before destruction.
 */
#include "engine/physics/SpringJoints.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Expects an entry without a constraint: assigning over one would destroy an object the world
// still points to. An early return leaves the entry as it was, so the build can be tried again.
void buildSpringJoint(JointEntry& j, const BodyTable& bodies, btDynamicsWorld& world) {
    SpringJoint& joint = *j.joint;
    PhysicsBody* a = joint.getComponent<PhysicsBody>();
    const uint32_t slotA = a ? PhysicsWorld::slotOf(*a) : 0;
    if (!slotA || !bodies[slotA].rb) return;
    PhysicsBody* other = joint.connectedBody.get();
    const uint32_t slotB = other ? PhysicsWorld::slotOf(*other) : 0;
    // A connected body that isn't ready stops the build; falling through would treat the joint as
    // having no connected body.
    if (other && (!slotB || !bodies[slotB].rb)) return;
    const BodyEntry& ea = bodies[slotA];
    btRigidBody& ra = *ea.rb;
    // Frames at the anchor, in each body's centre-of-mass frame, aligned with body A.
    btTransform inA = toBt(joint.anchor - ea.com, Quat{});
    const Transform& ta = a->object().transform();
    Vec3 worldAnchor = ta.position() + ta.rotation() * joint.anchor;
    if (other) {
        const BodyEntry& eb = bodies[slotB];
        const Transform& tb = other->object().transform();
        // The result is written back to the component, so both anchors start at the same point.
        if (joint.autoConfigureConnectedAnchor) joint.connectedAnchor = tb.inverseTransformDirection(worldAnchor - tb.position());
        btTransform inB = toBt(joint.connectedAnchor - eb.com, tb.rotation().inverse() * ta.rotation());
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(ra, *eb.rb, inA, inB);
        j.bodyB = slotB;
    } else {
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(ra, inA);
        // The one-body form ties body A to a fixed frame at its current anchor.
        j.constraint->setFrames(inA, toBt(worldAnchor, ta.rotation()));
        j.bodyB = 0;
    }
    j.bodyA = slotA;
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    auto limits = [](double limit, double unit, double& lo, double& hi) {
        // Bullet treats a lower limit above the upper one as a free axis. A limit of 0 locks the
        // axis, and 30 degrees becomes about -0.524 to 0.524 rad.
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
    // The springs rest at the pose the bodies have now, so the frames must be set before this, and
    // a rebuild takes a new rest pose.
    c.setEquilibriumPoint();
    world.addConstraint(j.constraint.get(), !joint.enableCollision);
}

// Call it while the Bullet bodies still exist, since removal reaches them through the constraint.
// A second call does nothing.
void dropSpringJoint(JointEntry& j, btDynamicsWorld& world) {
    if (!j.constraint) return;
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = 0;
}

}  // namespace engine
