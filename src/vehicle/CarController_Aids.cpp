// The driving aids and body dynamics that run in the controller's physics step: anti-roll
// bars, drift values, the steer helper, the traction helper and the stability check.

#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
/// Suspension travel of a wheel: 0 fully compressed .. 1 fully extended; 1 in the air.
double travel(const CarWheel* wheel, bool& grounded) {
    // Cleared first so that both early returns leave the caller with a defined value; 1 with
    // grounded false is an airborne wheel.
    grounded = false;
    const Wheel* w = wheel ? wheel->physicsWheel() : nullptr;
    if (!w) return 1;
    WheelHit hit;
    if (!w->getGroundHit(hit)) return 1;
    grounded = true;
    // The contact point lies below the wheel centre, so localY is negative. With a radius of 0.3,
    // a suspension distance of 0.2 and contact at -0.4, the travel is (0.4 - 0.3) / 0.2 = 0.5.
    const double localY = w->transform().inverseTransformPoint(hit.point).y - w->center.y;
    return w->suspensionDistance > 0 ? (-localY - w->radius) / w->suspensionDistance : 1;
}

// Does not check the wheel for null. antiRoll() calls it only for grounded wheels, and travel()
// reports grounded only when there is a physics wheel.
void pushWheel(PhysicsBody& body, const CarWheel* wheel, double force) {
    const Wheel* w = wheel->physicsWheel();
    body.addForceAtPosition(w->transform().up() * force, w->transform().position());
}

/// An anti-roll bar between two wheels: pushes the more extended one down and the other up.
void antiRoll(PhysicsBody& body, const CarWheel* left, const CarWheel* right, double stiffness) {
    if (!left || !right || stiffness == 0) return;
    bool leftGrounded, rightGrounded;
    // Left travel 0.8, right 0.3 and stiffness 1000 give f = 500: the left wheel is pushed with
    // -500 and the right with +500. A wheel in the air counts as travel 1 but gets no force
    // itself.
    const double f = (travel(left, leftGrounded) - travel(right, rightGrounded)) * stiffness;
    if (leftGrounded) pushWheel(body, left, -f);
    if (rightGrounded) pushWheel(body, right, f);
}
}  // namespace

void CarController::antiRollBars() {
    PhysicsBody* body = rigid.get();
    if (!body) return;
    CarWheel* fl = frontLeftWheel.get();
    CarWheel* fr = frontRightWheel.get();
    CarWheel* rl = rearLeftWheel.get();
    CarWheel* rr = rearRightWheel.get();
    antiRoll(*body, fl, fr, antiRollFrontHorizontal);
    antiRoll(*body, rl, rr, antiRollRearHorizontal);
    // The same bar laid front to rear along each side resists pitching, where the two bars above
    // resist rolling.
    antiRoll(*body, fl, rl, antiRollVertical);
    antiRoll(*body, fr, rr, antiRollVertical);
}

void CarController::driftValues() {
    const CarWheel* rr = rearRightWheel.get();
    // The rear right wheel alone stands for the whole car here; without it both drift values read
    // as no drift.
    const double s = rr ? rr->sidewaysSlip() : 0.0;
    driftingNow = std::fabs(s) > 0.25;
    driftAngle = speed > 10 ? s * 0.75 : 0.0;
}

void CarController::steerHelper() {
    PhysicsBody* body = rigid.get();
    if (!body) return;
    // The call that builds the markers applies no help. Their local rotations then hold state
    // between steps, so they must outlive this call.
    if (!steeringDirection || !velocityDirection) {
        auto marker = [this](const char* name, Vec3 position) {
            SceneObject& m = createObject(name, &object());
            m.transform().setLocalPosition(position);
            m.transform().setLocalScale(Vec3(0.1, 0.1, 3));
            return Ref<SceneObject>(m);
        };
        steeringDirection = marker("Steering Direction", Vec3(1, 2, 0));
        velocityDirection = marker("Velocity Direction", Vec3(-1, 2, 0));
        return;
    }
    const double dt = step();
    const double forward = forwardVelocity();
    const Vec3 spin = body->angularVelocity();
    // Yaw rate turned from radians to degrees, then scaled by forward speed within -1..1, so it
    // fades out near standstill and changes sign in reverse. A spin of 0.5 at forward 0.4 gives
    // about 11.5.
    velocityAngle = spin.y * mathf::clamp(forward, -1, 1) * 57.29578;

    Transform& velocityMarker = velocityDirection->transform();
    Transform& steeringMarker = steeringDirection->transform();
    // The marker moves only part of the way, which smooths velocityAngle: a step of 0.02 s closes
    // 0.4 of the gap. The steering marker below is set directly.
    velocityMarker.setLocalRotation(
        slerp(velocityMarker.localRotation(), Quat::angleAxis(mathf::clamp(velocityAngle, -100, 100), Vec3::up()), dt * 20));
    steeringMarker.setLocalRotation(Quat::angleAxis(frontLeftSteerAngle(), Vec3::up()));

    // Both markers turn about the up axis only, so the quaternion y components show which one is
    // turned further. The angle between them has no sign, hence this one.
    const double sign = steeringMarker.localRotation().y > velocityMarker.localRotation().y ? 1.0 : -1.0;
    const double g = angleBetween(steeringMarker.localRotation(), velocityMarker.localRotation());
    body->addTorque(transform().up() * (steerHelperAngularVelStrength * sign * g * mathf::clamp(forward, -200, 200) / 10000),
                    ForceMode::VelocityChange);

    // Turn the velocity with the car, so it goes where it points instead of sliding on.
    const double heading = transform().eulerAngles().y;
    // A heading that goes from 359 to 1 would look like a turn of 358 degrees, so jumps of 10 or
    // more leave the velocity alone. A real change of 2 degrees at strength 0.5 turns it by 0.5
    // degrees.
    if (std::fabs(lastHeading - heading) < 10) {
        const Quat turn = Quat::angleAxis((heading - lastHeading) * steerHelperLinearVelStrength * 0.5, Vec3::up());
        body->setVelocity(turn * body->velocity());
    }
    // Stored even after a skipped step; otherwise one large jump would keep the difference large
    // and the correction switched off.
    lastHeading = heading;
}

void CarController::applyTractionHelper() {
    PhysicsBody* body = rigid.get();
    if (!body) return;
    Vec3 horizontal = body->velocity();
    horizontal.y = 0;
    const Transform& t = transform();
    // On level ground the triple product is the sine of the angle between the nose and the
    // direction of travel. The clamp keeps rounding just past 1 from making asin return NaN.
    sideslipAngle = -std::asin(mathf::clamp(dot(t.up(), cross(t.forward(), horizontal.normalized())), -1, 1)) * kRad2Deg;
    yawRate = body->angularVelocity().y;
    for (const Ref<CarWheel>& ref : {frontLeftWheel, frontRightWheel}) {
        CarWheel* wheel = ref.get();
        if (!wheel) continue;
        // Sideslip and steering of the same sign, or either at zero, keep full stiffness. Opposite
        // signs reduce it with the yaw rate: strength 0.1 at a rate of 2 leaves 0.8, and it cannot
        // fall below 0.
        wheel->tractionHelpedSidewaysStiffness =
            sideslipAngle * wheel->steerAngle() >= 0 ? 1.0 : 1.0 - mathf::clamp01(tractionHelperStrength * std::fabs(yawRate));
    }
}

void CarController::espCheck() {
    auto slip = [](const Ref<CarWheel>& ref) {
        const CarWheel* w = ref.get();
        return w ? w->sidewaysSlip() : 0.0;
    };
    // Slips are added with their signs, so 0.3 on one wheel and -0.3 on the other cancel out. A
    // missing wheel adds 0.
    frontSlip = slip(frontLeftWheel) + slip(frontRightWheel);
    rearSlip = slip(rearLeftWheel) + slip(rearRightWheel);
    overSteering = std::fabs(frontSlip) >= espThreshold;
    underSteering = std::fabs(rearSlip) >= espThreshold;
    espActive = overSteering || underSteering;
}

}  // namespace vehicle
