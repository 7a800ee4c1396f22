// The physics components' own functions: field lists, forces, bounds, and the
// hand-over to the world when they are switched on and off.

#include <cassert>

#include "engine/core/EngineState.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// May be null, so the callers test it; a component switched on without a world is simply not
// registered.
PhysicsWorld* world() { return services().physics; }

// The box around `local` (in the object's own frame) after the object's scale,
// rotation and position.
Bounds worldBox(const Transform& t, const Bounds& local) {
    Vec3 c = t.transformPoint(local.center);
    Vec3 h = scale(local.extents, t.lossyScale());
    // A mirrored object has negative scale, and extents must not be negative.
    h = {std::abs(h.x), std::abs(h.y), std::abs(h.z)};
    Quat q = t.rotation();
    Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
    // Projects the three half axes onto each world axis and adds their absolute lengths, giving
    // the smallest axis-aligned box around the turned one. Half sizes (2,1,1) turned 90 degrees
    // about z become (1,2,1).
    Vec3 e{std::abs(ax.x) * h.x + std::abs(ay.x) * h.y + std::abs(az.x) * h.z,
           std::abs(ax.y) * h.x + std::abs(ay.y) * h.y + std::abs(az.y) * h.z,
           std::abs(ax.z) * h.x + std::abs(ay.z) * h.y + std::abs(az.z) * h.z};
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace

// ---- PhysicsBody ---------------------------------------------------------------------

void PhysicsBody::describe(Fields& f) {
    f("mass", mass, above(0));
    f("drag", drag, atLeast(0));
    f("angularDrag", angularDrag, atLeast(0));
    f("maxAngularVelocity", maxAngularVelocity, atLeast(0));
    f("useGravity", useGravity);
    f("isKinematic", isKinematic);
    f("constraints", constraints);
    f("interpolate", interpolate);
}

// Only registers the component; the Bullet body is built when the world rebinds at its next step.
void PhysicsBody::onEnable() {
    if (PhysicsWorld* w = world()) w->addBody(*this);
}
void PhysicsBody::onDisable() {
    if (PhysicsWorld* w = world()) w->removeBody(*this);
}

// The value is readable at once, as through pointVelocity, while the flag tells the world that
// code set it and not the last step.
void PhysicsBody::setVelocity(Vec3 v) {
    state_.velocity = v;
    state_.velocityChanged = true;
}
void PhysicsBody::setAngularVelocity(Vec3 w) {
    state_.angularVelocity = w;
    state_.velocityChanged = true;
}

// After resetCenterOfMass this keeps giving the old centre until the body is rebuilt.
Vec3 PhysicsBody::centerOfMass() const { return state_.centerOfMass; }
void PhysicsBody::setCenterOfMass(Vec3 local) {
    state_.centerOfMass = local;
    // Keeps rebuildBody from overwriting this centre with the one it works out from the colliders'
    // volumes.
    state_.customCenterOfMass = true;
    state_.centerOfMassDirty = true;
}
void PhysicsBody::resetCenterOfMass() {
    // The world works the automatic centre out again at the next step.
    state_.customCenterOfMass = false;
    state_.centerOfMassDirty = true;
}
Vec3 PhysicsBody::worldCenterOfMass() const {
    const Transform& t = transform();
    // Applies no scale: the centre is held in the body's unscaled frame, where relativePose has
    // already put the object's scale into the collider positions.
    return t.position() + t.rotation() * state_.centerOfMass;
}
Vec3 PhysicsBody::pointVelocity(Vec3 worldPoint) const {
    // Adds the speed that the spin gives the point. Velocity (1,0,0) and spin 2 about y, at a
    // point 3 along z from the centre of mass, give (1,0,0) + (6,0,0) = (7,0,0).
    return state_.velocity + cross(state_.angularVelocity, worldPoint - worldCenterOfMass());
}

void PhysicsBody::addForce(Vec3 force, ForceMode mode) {
    // Each mode has its own sum, because they differ in what still has to enter: Force and
    // Acceleration act over time, Impulse and VelocityChange at once, and only Force and Impulse
    // depend on mass. Repeated calls add up.
    switch (mode) {
        case ForceMode::Force: state_.force += force; break;
        case ForceMode::Acceleration: state_.acceleration += force; break;
        case ForceMode::Impulse: state_.impulse += force; break;
        case ForceMode::VelocityChange: state_.velocityChange += force; break;
    }
}
// Uses the rotation alone, so the object's scale does not change the strength of the force.
void PhysicsBody::addRelativeForce(Vec3 force, ForceMode mode) { addForce(transform().rotation() * force, mode); }

void PhysicsBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    addForce(force, mode);
    // The turning part is the arm from the centre of mass crossed with the force: 10 along z
    // applied 2 to the right gives (0,-20,0). A point at the centre of mass gives none.
    Vec3 arm = worldPoint - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force: state_.torque += cross(arm, force); break;
        case ForceMode::Impulse: state_.angularImpulse += cross(arm, force); break;
        // Mass-free modes turn at a rate as if the body's mass were 1 kg per unit of its mass.
        case ForceMode::Acceleration: state_.torque += cross(arm, force * mass); break;
        // Velocity change times mass is the impulse that would cause it, so the product can join
        // angularImpulse: a change of 2 on a mass of 1000 counts as 2000 at the given arm.
        case ForceMode::VelocityChange: state_.angularImpulse += cross(arm, force * mass); break;
    }
}

void PhysicsBody::addTorque(Vec3 torque, ForceMode mode) {
    // Takes the same four modes as addForce but sums them separately from the linear ones;
    // addForceAtPosition adds its turning part to the same torque and angularImpulse.
    switch (mode) {
        case ForceMode::Force: state_.torque += torque; break;
        case ForceMode::Acceleration: state_.angularAcceleration += torque; break;
        case ForceMode::Impulse: state_.angularImpulse += torque; break;
        case ForceMode::VelocityChange: state_.angularVelocityChange += torque; break;
    }
}
void PhysicsBody::addRelativeTorque(Vec3 torque, ForceMode mode) { addTorque(transform().rotation() * torque, mode); }

void PhysicsBody::sleep() {
    // Each request cancels the opposite one, so of several sleep and wakeUp calls before a step
    // the last one counts.
    state_.sleepRequest = true;
    state_.wakeRequest = false;
}
void PhysicsBody::wakeUp() {
    state_.wakeRequest = true;
    state_.sleepRequest = false;
}

// Writes the transform straight away, so code that runs before the next step already sees the new
// pose.
void PhysicsBody::movePosition(Vec3 position) { transform().setPosition(position); }
void PhysicsBody::moveRotation(Quat rotation) { transform().setRotation(rotation); }

// ---- Colliders ---------------------------------------------------------------------------

void Collider::describeCommon(Fields& f) {
    f("isTrigger", isTrigger);
    f("friction", friction);
    f("bounciness", bounciness);
}

void Collider::onEnable() {
    // The collider has no owner until the world rebinds, so attachedBody returns null in the
    // meantime.
    if (PhysicsWorld* w = world()) w->addCollider(*this);
}
void Collider::onDisable() {
    // Can run exit callbacks before it returns, since the world ends the collider's touching pairs
    // on removal.
    if (PhysicsWorld* w = world()) w->removeCollider(*this);
}

// Worked out from the transform and the collider's fields, not from Bullet, so it also works for a
// collider that is not registered.
Bounds Collider::bounds() const { return worldBox(transform(), localBounds()); }

PhysicsBody* Collider::attachedBody() const {
    PhysicsWorld* w = world();
    // Null for a static collider, for one that is switched off, and for one enabled since the last
    // rebind.
    return w ? w->bodyOf(*this) : nullptr;
}

// The fallback for a shape without a centre field; box, sphere and capsule put their own centre
// through the transform.
Vec3 Collider::worldCenter() const { return transform().position(); }

void BoxCollider::describe(Fields& f) {
    describeCommon(f);
    f("center", center);
    f("size", size, atLeast(0));
}
Vec3 BoxCollider::worldCenter() const { return transform().transformPoint(center); }

void SphereCollider::describe(Fields& f) {
    describeCommon(f);
    f("center", center);
    f("radius", radius, atLeast(0));
}
Vec3 SphereCollider::worldCenter() const { return transform().transformPoint(center); }

void CapsuleCollider::describe(Fields& f) {
    describeCommon(f);
    f("center", center);
    f("radius", radius, atLeast(0));
    f("height", height, atLeast(0));
    // 0 lies along x, 1 along y and 2 along z, as localBounds reads it.
    f("direction", direction, between(0, 2));
}
Vec3 CapsuleCollider::worldCenter() const { return transform().transformPoint(center); }
Bounds CapsuleCollider::localBounds() const {
    Vec3 size = Vec3::one() * (2.0 * radius);
    // The height includes both round ends, so it cannot be less than the diameter. Radius 0.5 and
    // height 2 along y give a box of (1,2,1); height 0.4 gives a sphere's box of (1,1,1).
    double len = std::max(height, 2.0 * radius);
    if (direction == 0) size.x = len;
    else if (direction == 2) size.z = len;
    else size.y = len;
    return {center, size};
}

void MeshCollider::describe(Fields& f) {
    describeCommon(f);
    f("mesh", mesh);
    f("vertices", vertices);
    f("triangles", triangles);
}
void MeshCollider::setMesh(const Vec3* v, size_t vertexCount, const uint32_t* indices, size_t indexCount) {
    // Both arrays are copied, so the caller may free them afterwards. v must not point into
    // vertices itself, as assign does not allow a range from the vector it fills.
    vertices.assign(v, v + vertexCount);
    triangles.assign(indices, indices + indexCount);
    // Counts up even when the new mesh has the same number of vertices, so a change can be told
    // from the version alone.
    ++meshVersion_;
}
Bounds MeshCollider::localBounds() const {
    if (vertices.empty()) return {};
    // Starts from the first vertex with no extent, since a default box would pull in the origin.
    // Vertices at x = 5 and x = 9 give centre 7 and extent 2.
    Bounds b{vertices[0], Vec3{}};
    for (const Vec3& v : vertices) b.encapsulate(v);
    return b;
}

// ---- Wheel ---------------------------------------------------------------------------------

void FrictionCurve::describe(Fields& f) {
    f("extremumSlip", extremumSlip);
    f("extremumValue", extremumValue);
    f("asymptoteSlip", asymptoteSlip);
    f("asymptoteValue", asymptoteValue);
    f("stiffness", stiffness, atLeast(0));
}

void SuspensionSpring::describe(Fields& f) {
    f("spring", spring, atLeast(0));
    f("damper", damper, atLeast(0));
    f("targetPosition", targetPosition);
}

void Wheel::describe(Fields& f) {
    f("radius", radius, above(0));
    f("mass", mass, above(0));
    f("dampingRate", dampingRate, atLeast(0));
    f("suspensionDistance", suspensionDistance, atLeast(0));
    f("forceAppPointDistance", forceAppPointDistance);
    f("center", center);
    f("suspensionSpring", suspensionSpring);
    f("forwardFriction", forwardFriction);
    f("sidewaysFriction", sidewaysFriction);
    f("groundLayers", groundLayers);
    f("motorTorque", motorTorque);
    f("brakeTorque", brakeTorque);
    f("steerAngle", steerAngle);
}

void Wheel::onEnable() {
    if (PhysicsWorld* w = world()) w->addWheel(*this);
}
void Wheel::onDisable() {
    // Removal also clears the grounded state, so getGroundHit returns false from then on.
    if (PhysicsWorld* w = world()) w->removeWheel(*this);
}

bool Wheel::getGroundHit(WheelHit& hit) const {
    // hit is written in both cases, so a wheel in the air leaves a blank hit and not one from an
    // earlier call.
    hit = state_.grounded ? state_.hit : WheelHit{};
    return state_.grounded;
}

void Wheel::getWorldPose(Vec3& position, Quat& rotation) const {
    if (!slot_) {
        // Not simulated yet: the wheel hangs at full extension below its anchor.
        const Transform& t = transform();
        // With the anchor at height 1 on an upright object and a suspensionDistance of 0.3, the
        // wheel centre is at 0.7. The rotation here includes steering but no spin.
        position = t.transformPoint(center) - t.up() * suspensionDistance;
        rotation = t.rotation() * Quat::angleAxis(steerAngle, Vec3::up());
        return;
    }
    position = state_.center;
    // The spin angle is kept in radians and turned into degrees for angleAxis.
    rotation = state_.rotation * Quat::angleAxis(state_.spinAngle * kRad2Deg, Vec3::right());
}

PhysicsBody* Wheel::attachedBody() const {
    PhysicsWorld* w = world();
    return w ? w->bodyOf(*this) : nullptr;
}

// ---- SpringJoint -----------------------------------------------------------------------------

void SpringJoint::describe(Fields& f) {
    f("connectedBody", connectedBody);
    f("anchor", anchor);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    f("connectedAnchor", connectedAnchor);
    f("linearLimit", linearLimit, atLeast(0));
    f("angularLimit", angularLimit, atLeast(0));
    f("linearSpring", linearSpring, atLeast(0));
    f("linearDamper", linearDamper, atLeast(0));
    f("angularSpring", angularSpring, atLeast(0));
    f("angularDamper", angularDamper, atLeast(0));
    f("enableCollision", enableCollision);
}

void SpringJoint::onEnable() {
    // The Bullet constraint is made later, at the end of the world's rebind, when the bodies
    // exist.
    if (PhysicsWorld* w = world()) w->addJoint(*this);
}
void SpringJoint::onDisable() {
    if (PhysicsWorld* w = world()) w->removeJoint(*this);
}

// ---- Physics --------------------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, double maxDistance, LayerMask mask,
                      bool hitTriggers) {
    PhysicsWorld* w = world();
    // Cleared first, so the caller gets an empty hit on a miss and also when there is no world.
    hit = RaycastHit{};
    // The 0 is the body to ignore; no body has slot 0, so none is left out.
    return w && w->raycast(origin, direction, maxDistance, mask, hitTriggers, 0, &hit);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, double maxDistance, LayerMask mask, bool hitTriggers) {
    PhysicsWorld* w = world();
    return w && w->raycast(origin, direction, maxDistance, mask, hitTriggers, 0, nullptr);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = world();
    // Without a world the usual earth gravity is returned, even after setGravity, which has no
    // effect then.
    return w ? w->gravity() : Vec3{0.0, -9.81, 0.0};
}
void Physics::setGravity(Vec3 g) {
    if (PhysicsWorld* w = world()) w->setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    // Takes layers 0 to 31 and ignores others. The world puts its objects back in at the next
    // step, so this is costly to call often.
    if (PhysicsWorld* w = world()) w->setIgnoreLayers(a, b, ignore);
}
bool Physics::getIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = world();
    return w && w->ignoresLayers(a, b);
}

LayerMask Physics::layerMask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    // The bits are combined with or, so a repeated name changes nothing, and an empty list gives
    // 0.
    for (std::string_view n : names) m |= layerBit(layerFromName(n));
    return m;
}

void registerPhysicsComponents() {
    // Lists the concrete component types; the shared base Collider has no entry of its own.
    registerComponent<PhysicsBody>("PhysicsBody");
    registerComponent<BoxCollider>("BoxCollider");
    registerComponent<SphereCollider>("SphereCollider");
    registerComponent<CapsuleCollider>("CapsuleCollider");
    registerComponent<MeshCollider>("MeshCollider");
    registerComponent<Wheel>("Wheel");
    registerComponent<SpringJoint>("SpringJoint");
}

}  // namespace engine
