#pragma once
// Physics as the game sees it: bodies, colliders, triggers, contacts, ray casts,
// the wheel and the spring joint.
//
// One world step runs per engine physics step (Time::fixedDeltaTime(), 0.02 s by
// default), after every component's onPhysicsStep:
//   1. transforms moved by code since the last step move their bodies and colliders
//   2. wheels cast their rays and push their bodies (suspension and tyre forces)
//   3. the world steps once by exactly the step length
//   4. body poses are written back to the transforms
//   5. trigger and contact callbacks run, in an order that does not depend on memory
//      addresses, so the same inputs give the same run.
//
// A body collects the colliders of its object and of its subtree that have no body of
// their own. Colliders without a body above them are static. Everything is in world
// axes unless a name says otherwise; lengths in m, velocities in m/s, angles of
// angular velocity in rad/s, masses in kg, forces in N, torques in N m.
//
// Nothing here allocates once a scene runs: ray casts, getters and setters are cheap.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounds.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace engine {

class PhysicsBody;
class Collider;

/// A set of layers: bit i stands for layer i (0..31).
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// The mask of a single layer.
constexpr LayerMask layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

/// How addForce and addTorque read their argument.
enum class ForceMode {
    Force,           ///< N (or N m), spread over the next step; depends on mass
    Acceleration,    ///< m/s^2 (or rad/s^2) over the next step; ignores mass
    Impulse,         ///< N s (or N m s), at once; depends on mass
    VelocityChange,  ///< m/s (or rad/s), at once; ignores mass
};

/// Axes a body may not move along or turn about (world axes), combined as bits.
enum BodyConstraint : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 0,
    kFreezePositionY = 1u << 1,
    kFreezePositionZ = 1u << 2,
    kFreezeRotationX = 1u << 3,
    kFreezeRotationY = 1u << 4,
    kFreezeRotationZ = 1u << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// ---- Bodies ------------------------------------------------------------------

/// A rigid body on its scene object. The object's transform follows the body after
/// every step; setting the transform from code moves (teleports) the body at the next
/// step. Settings are plain fields, read by the world at every step.
///
/// Drag law, applied once per step before the step's forces:
///     v *= 1 / (1 + drag * dt),   w *= 1 / (1 + angularDrag * dt)
class PhysicsBody final : public Component {
public:
    // Settings.
    double mass = 1.0;                ///< kg, > 0
    double drag = 0.0;                ///< linear drag, 1/s (see the law above)
    double angularDrag = 0.05;        ///< angular drag, 1/s
    double maxAngularVelocity = 7.0;  ///< rad/s; faster spin is clipped after each step
    bool useGravity = true;
    /// Kinematic bodies are moved only by code (their transform); they push dynamic
    /// bodies, feel no forces and report triggers and contacts like any body.
    bool isKinematic = false;
    uint32_t constraints = kFreezeNone;  ///< BodyConstraint bits, world axes
    /// Smooth the drawn pose between steps. Stored for the renderer; no effect on physics.
    bool interpolate = false;

    /// World velocity of the centre of mass, m/s.
    Vec3 velocity() const { return state_.velocity; }
    /// Sets the velocity; wakes the body.
    void setVelocity(Vec3 v);
    /// World angular velocity, rad/s.
    Vec3 angularVelocity() const { return state_.angularVelocity; }
    void setAngularVelocity(Vec3 w);
    /// Velocity of a world point moving with the body, m/s.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    /// Centre of mass in the body's own frame (m, unscaled axes of its object); the
    /// centre of its colliders' volumes until set.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    /// Returns to the automatic centre of mass.
    void resetCenterOfMass();
    /// Centre of mass in world space, m.
    Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia about the centre of mass, in body axes (kg m^2).
    Vec3 inertiaTensor() const { return state_.inertia; }

    /// Force (or acceleration, impulse, velocity change) at the centre of mass, world axes.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Like addForce, with the vector in the body's axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force at a world point: adds the torque about the centre of mass as well.
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// Torque (N m, or rad/s^2, N m s, rad/s by mode), world axes.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Like addTorque, with the vector in the body's axes.
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// A sleeping body rests until something touches it, code moves it or a force,
    /// velocity or wakeUp() reaches it.
    bool isSleeping() const { return state_.sleeping; }
    void sleep();
    void wakeUp();

    /// Moves the body (and its transform) to a world pose at once; same as setting the transform.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// Per-step state, owned by the physics world; read through the functions above.
    struct State {
        Vec3 velocity, angularVelocity;
        Vec3 force, torque;                    // N, N m, for the next step
        Vec3 acceleration, angularAcceleration;  // m/s^2, rad/s^2, for the next step
        Vec3 impulse, angularImpulse;          // N s, N m s, applied before the next step
        Vec3 velocityChange, angularVelocityChange;  // m/s, rad/s, applied before the next step
        Vec3 centerOfMass;                     // body frame, m
        Vec3 inertia{1, 1, 1};                 // kg m^2
        bool customCenterOfMass = false;
        bool centerOfMassDirty = false;
        bool sleeping = false;
        bool wakeRequest = false, sleepRequest = false;
        bool velocityChanged = false;
    };

private:
    friend class PhysicsWorld;
    State state_;
    uint32_t slot_ = 0;  // the world's index of this body, 0 = none
};

// ---- Colliders ---------------------------------------------------------------

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// A collision shape on a scene object. Its layer is its object's layer. The pose,
/// scale and size are read from the object at every step when they changed.
class Collider : public Component {
public:
    /// Triggers report entries and exits (onTriggerEnter/Stay/Exit on both sides) and
    /// never push; a trigger and another collider meet when at least one has a body.
    bool isTrigger = false;
    double friction = 0.6;    ///< Coulomb coefficient against other colliders, 0..1+
    double bounciness = 0.0;  ///< restitution, 0..1

    ColliderShape shape() const { return shape_; }
    /// The world box around the collider, from its object's current transform (cost:
    /// one transform look-up; a mesh walks its vertices).
    Bounds bounds() const;
    /// The body the collider moves with, or nullptr for a static collider.
    PhysicsBody* attachedBody() const;
    /// The centre of the shape in world space, m.
    virtual Vec3 worldCenter() const;

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    void describeCommon(Fields& f);
    /// The box around the shape in its object's own (unscaled) frame.
    virtual Bounds localBounds() const = 0;

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    uint32_t slot_ = 0;  // the world's index of this collider, 0 = none
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vec3 center;              ///< m, in the object's frame
    Vec3 size{1.0, 1.0, 1.0};  ///< m, before the object's scale
    void describe(Fields& f) override;
    Vec3 worldCenter() const override;

protected:
    Bounds localBounds() const override { return {center, size}; }
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    Vec3 center;          ///< m, in the object's frame
    double radius = 0.5;  ///< m, scaled by the largest axis of the object's scale
    void describe(Fields& f) override;
    Vec3 worldCenter() const override;

protected:
    Bounds localBounds() const override { return {center, Vec3::one() * (2.0 * radius)}; }
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    Vec3 center;          ///< m, in the object's frame
    double radius = 0.5;  ///< m
    double height = 2.0;  ///< m, end to end, caps included
    int direction = 1;    ///< axis of the capsule: 0 = x, 1 = y, 2 = z
    void describe(Fields& f) override;
    Vec3 worldCenter() const override;

protected:
    Bounds localBounds() const override;
};

/// A fixed triangle mesh (roads, barriers, ramps). Static or on a kinematic body only.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    /// Mesh asset path, for when meshes load from content; the arrays below win when set.
    std::string mesh;
    std::vector<Vec3> vertices;       ///< m, in the object's frame
    std::vector<uint32_t> triangles;  ///< three vertex indices per triangle
    /// Replaces the mesh; the shape is rebuilt at the next step (costly: build once).
    void setMesh(const Vec3* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);
    void describe(Fields& f) override;

protected:
    Bounds localBounds() const override;

private:
    friend struct ShapeKey;
    uint64_t meshVersion_ = 1;
};

// ---- Reports -----------------------------------------------------------------

struct ContactPoint {
    Vec3 point;                     ///< world, m
    Vec3 normal;                    ///< world, unit, from the other collider towards this one
    double separation = 0;          ///< m, negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A physical contact, as seen by one side. Valid only during the callback.
struct Contact {
    Collider* collider = nullptr;  ///< the other collider
    PhysicsBody* body = nullptr;   ///< the other collider's body, nullptr when static
    SceneObject* object = nullptr; ///< the other body's object, or the other collider's when static
    /// This side's velocity minus the other's (centres of mass, m/s), taken before the
    /// step that resolved the contact: the impact speed of a crash.
    Vec3 relativeVelocity;
    Vec3 impulse;  ///< total impulse of the step on this side, N s
    const ContactPoint* points = nullptr;
    int pointCount = 0;
    const ContactPoint& point(int i) const { return points[i]; }
};

struct RaycastHit {
    Vec3 point;                    ///< world, m
    Vec3 normal;                   ///< world, unit, the surface normal at the hit
    double distance = 0;           ///< m from the ray's origin
    Collider* collider = nullptr;
    PhysicsBody* body = nullptr;   ///< nullptr for a static collider
    /// The hit collider's object.
    SceneObject* object() const { return collider ? &collider->object() : nullptr; }
};

// ---- Queries and world settings --------------------------------------------------

struct Physics {
    /// Nearest hit along the ray within maxDistance, on the layers of `mask`, triggers
    /// included unless hitTriggers is false. `direction` need not be unit length.
    /// Sees the poses of the last step (and objects moved since, once the next step
    /// synced them). About 1-3 us; never allocates.
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, double maxDistance,
                        LayerMask mask = kAllLayers, bool hitTriggers = true);
    /// Whether anything is hit (same rules as above).
    static bool raycast(Vec3 origin, Vec3 direction, double maxDistance, LayerMask mask = kAllLayers,
                        bool hitTriggers = true);

    /// m/s^2; (0, -9.81, 0) by default.
    static Vec3 gravity();
    static void setGravity(Vec3 g);

    /// The layer matrix: whether colliders of layers a and b pass through each other.
    /// Starts from "physicsLayerMatrix" of the project settings (pairs of layer names).
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    /// The mask of the named layers; unknown names are skipped.
    static LayerMask layerMask(std::initializer_list<std::string_view> names);
};

// ---- The wheel -----------------------------------------------------------------

/// Tyre grip against slip: rises smoothly from 0 at slip 0 to the extremum, falls
/// smoothly to the asymptote and stays flat beyond it. The value is a friction
/// coefficient: force = value x stiffness x the wheel's load.
struct FrictionCurve {
    double extremumSlip = 0.4;    ///< slip of the peak (forward: slip ratio; sideways: tan of the slip angle)
    double extremumValue = 1.0;   ///< peak coefficient
    double asymptoteSlip = 0.8;   ///< slip where the curve levels off
    double asymptoteValue = 0.5;  ///< coefficient beyond asymptoteSlip
    double stiffness = 1.0;       ///< multiplier on the whole curve (the ground's grip)

    /// Coefficient at `slip`, odd in slip, stiffness included.
    double evaluate(double slip) const;
    void describe(Fields& f);
};

struct SuspensionSpring {
    double spring = 35000.0;      ///< N/m
    double damper = 4500.0;       ///< N s/m
    /// Rest position within the travel: 0 = fully extended, 1 = fully compressed. The
    /// wheel carries its sprung mass's weight at this position.
    double targetPosition = 0.5;
    void describe(Fields& f);
};

/// The wheel's contact with the ground in the last step.
struct WheelHit {
    Vec3 point;          ///< contact point, world, m
    Vec3 normal;         ///< ground normal, world, unit
    Vec3 forwardDir;     ///< rolling direction on the ground, world, unit
    Vec3 sidewaysDir;    ///< to the wheel's right on the ground, world, unit
    double force = 0;    ///< suspension force, N
    /// (rim speed - ground speed) / ground speed: > 0 spinning (wheelspin), < 0 skidding
    /// (braking); the ground speed is taken as at least 1 m/s so a standing car reads ~0.
    double forwardSlip = 0;
    /// Sideways speed of the contact / forward speed (tan of the slip angle), > 0 sliding right.
    double sidewaysSlip = 0;
    Collider* collider = nullptr;  ///< the ground
};

/// A wheel of the nearest body up the parent chain: a suspension ray from its anchor
/// (the object's position plus `center`, the top of the travel) down the body's up
/// axis, a spring-damper, and a tyre with forward and sideways friction curves. It
/// pushes its body every step; a standing braked car does not creep on slopes.
/// Settings are fields; inputs are the three torque and steering fields.
class Wheel final : public Component {
public:
    // Settings.
    double radius = 0.5;                ///< m
    double mass = 20.0;                 ///< kg; the spin inertia is mass x radius^2 / 2
    double dampingRate = 0.25;          ///< spin damping, N m s/rad
    double suspensionDistance = 0.3;    ///< m of travel below the anchor
    /// Height above the contact point at which tyre and suspension forces push the
    /// body, m; higher values lean the body less in turns.
    double forceAppPointDistance = 0.0;
    Vec3 center;                        ///< anchor in the object's frame, m
    SuspensionSpring suspensionSpring;
    FrictionCurve forwardFriction{0.4, 1.0, 0.8, 0.5, 1.0};
    FrictionCurve sidewaysFriction{0.2, 1.0, 0.5, 0.75, 1.0};
    LayerMask groundLayers = kAllLayers;  ///< layers the suspension ray sees (never triggers)

    // Inputs, read at every step.
    double motorTorque = 0.0;  ///< N m, > 0 drives forward
    double brakeTorque = 0.0;  ///< N m, >= 0
    double steerAngle = 0.0;   ///< degrees about the body's up axis, > 0 turns right

    /// Spin in revolutions per minute, > 0 rolling forward.
    double rpm() const { return state_.angularVelocity * 60.0 / (2.0 * kPi); }
    bool isGrounded() const { return state_.grounded; }
    /// Fills `hit` and returns true when the wheel touched ground in the last step;
    /// otherwise `hit` is reset to zeros and the result is false.
    bool getGroundHit(WheelHit& hit) const;
    /// Mass of the body this wheel carries, kg (from the body's mass and centre of mass).
    double sprungMass() const { return state_.sprungMass; }
    /// Suspension position in the last step: 0 = fully extended (or in the air), 1 = fully compressed.
    double compression() const { return state_.compression; }
    /// World pose of the wheel's centre, spin and steering included, for the drawn wheel.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    /// The body the wheel pushes, or nullptr when none is above it.
    PhysicsBody* attachedBody() const;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// Per-step state, owned by the physics world.
    struct State {
        double angularVelocity = 0;  // rad/s
        double spinAngle = 0;        // rad, for the drawn wheel
        double compression = 0;
        double sprungMass = 0;
        bool grounded = false;
        WheelHit hit;
        Vec3 center;                 // wheel centre, world, m
        Quat rotation;               // steering included, spin excluded
        Vec3 stickAnchor;            // where a standing tyre holds on, world, m
        bool sticking = false;
    };

private:
    friend class PhysicsWorld;
    State state_;
    uint32_t slot_ = 0;
};

// ---- The spring joint ------------------------------------------------------------

/// Ties this object's body to `connectedBody` (or to the world when empty) with
/// per-axis limits and springs, in this body's axes at `anchor`. A limit of 0 locks an
/// axis, a positive limit allows +-limit, a negative one leaves it free. Springs pull
/// back towards the pose the two bodies had when the joint was made.
class SpringJoint final : public Component {
public:
    Ref<PhysicsBody> connectedBody;
    Vec3 anchor;                                  ///< m, in this body's frame
    /// When true the connected anchor is where `anchor` lies when the joint is made.
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;                         ///< m, in the connected body's frame
    Vec3 linearLimit{0.0, 0.0, 0.0};               ///< m per axis (see above)
    Vec3 angularLimit{0.0, 0.0, 0.0};              ///< degrees per axis (see above)
    double linearSpring = 0.0;                    ///< N/m, 0 = none
    double linearDamper = 0.0;                    ///< N s/m
    double angularSpring = 0.0;                   ///< N m/rad, 0 = none
    double angularDamper = 0.0;                   ///< N m s/rad
    bool enableCollision = false;                 ///< whether the two bodies still collide

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    uint32_t slot_ = 0;
};

}  // namespace engine
