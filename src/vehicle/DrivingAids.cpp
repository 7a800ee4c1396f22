// The driving aids and body dynamics that run in the controller's physics step: anti-roll
// bars, drift values, the steer helper, the traction helper and the stability check.

#include "vehicle/DrivingAids.h"

#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
/// Suspension travel of a wheel: 0 fully compressed .. 1 fully extended; 1 in the air.
double travel(const CarWheel* wheel, bool& grounded) {
    // Cleared first, so the early returns report a wheel in the air.
    grounded = false;
    const Wheel* w = wheel ? wheel->physicsWheel() : nullptr;
    if (!w) return 1;
    WheelHit hit;
    if (!w->getGroundHit(hit)) return 1;
    grounded = true;
    const double localY = w->transform().inverseTransformPoint(hit.point).y - w->center.y;
    // The gap between tyre and contact as a share of the travel: contact 0.45 below the centre
    // with radius 0.35 and distance 0.2 gives 0.5. A wheel without travel counts as extended,
    // which avoids dividing by zero.
    return w->suspensionDistance > 0 ? (-localY - w->radius) / w->suspensionDistance : 1;
}

void pushWheel(PhysicsBody& body, const CarWheel* wheel, double force) {
    // Called just for grounded wheels, for which travel has already found a physics wheel, so
    // there is no null test here.
    const Wheel* w = wheel->physicsWheel();
    body.addForceAtPosition(w->transform().up() * force, w->transform().position());
}

/// An anti-roll bar between two wheels: pushes the more extended one down and the other up.
void antiRoll(PhysicsBody& body, const CarWheel* left, const CarWheel* right, double stiffness) {
    if (!left || !right || stiffness == 0) return;
    bool leftGrounded, rightGrounded;
    // Travel 0.8 on the left and 0.3 on the right with stiffness 5000 gives 2500: the left corner
    // is pushed down, the right one up. A wheel in the air counts as 1 but gets no force itself.
    const double f = (travel(left, leftGrounded) - travel(right, rightGrounded)) * stiffness;
    if (leftGrounded) pushWheel(body, left, -f);
    if (rightGrounded) pushWheel(body, right, f);
}
}  // namespace

void DrivingAids::antiRollBars(CarController& car) {
    const CarTuning& tuning = car.tuning;
    PhysicsBody* body = car.rigid.get();
    if (!body) return;
    CarWheel* fl = car.frontLeftWheel.get();
    CarWheel* fr = car.frontRightWheel.get();
    CarWheel* rl = car.rearLeftWheel.get();
    CarWheel* rr = car.rearRightWheel.get();
    antiRoll(*body, fl, fr, tuning.antiRollFrontHorizontal);
    antiRoll(*body, rl, rr, tuning.antiRollRearHorizontal);
    // The same bar joins front and rear on each side, which resists pitching under braking and
    // acceleration.
    antiRoll(*body, fl, rl, tuning.antiRollVertical);
    antiRoll(*body, fr, rr, tuning.antiRollVertical);
}

void DrivingAids::driftValues(CarController& car) {
    CarState& state = car.state;
    const CarWheel* rr = car.rearRightWheel.get();
    // The rear right wheel alone stands for the whole car. A slip of 0.4 counts as drifting and,
    // above speed 10, gives an angle of 0.3.
    const double s = rr ? rr->sidewaysSlip() : 0.0;
    state.driftingNow = std::fabs(s) > 0.25;
    state.driftAngle = state.speed > 10 ? s * 0.75 : 0.0;
}

void DrivingAids::steerHelper(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    PhysicsBody* body = car.rigid.get();
    if (!body) return;
    // The step that makes the markers ends here, so the helper starts to act on the next one.
    if (!steeringDirection || !velocityDirection) {
        auto marker = [&car](const char* name, Vec3 position) {
            SceneObject& m = createObject(name, &car.object());
            m.transform().setLocalPosition(position);
            m.transform().setLocalScale(Vec3(0.1, 0.1, 3));
            return Ref<SceneObject>(m);
        };
        steeringDirection = marker("Steering Direction", Vec3(1, 2, 0));
        velocityDirection = marker("Velocity Direction", Vec3(-1, 2, 0));
        return;
    }
    const double dt = CarController::step();
    const double forward = car.forwardVelocity();
    const Vec3 spin = body->angularVelocity();
    // Yaw rate in degrees, faded out below a forward speed of 1 and reversed when rolling
    // backwards: 0.5 rad/s at speed 20 gives about 28.6.
    state.velocityAngle = spin.y * mathf::clamp(forward, -1, 1) * 57.29578;

    Transform& velocityMarker = velocityDirection->transform();
    Transform& steeringMarker = steeringDirection->transform();
    // Eased towards the new angle, not set, so jitter in the yaw rate is smoothed: a step of 0.02
    // s covers 0.4 of the way.
    velocityMarker.setLocalRotation(slerp(velocityMarker.localRotation(),
                                          Quat::angleAxis(mathf::clamp(state.velocityAngle, -100, 100), Vec3::up()),
                                          dt * 20));
    steeringMarker.setLocalRotation(Quat::angleAxis(car.frontLeftSteerAngle(), Vec3::up()));

    // angleBetween has no sign, so the side comes from the y parts, which grow with the angle over
    // this range.
    const double sign = steeringMarker.localRotation().y > velocityMarker.localRotation().y ? 1.0 : -1.0;
    const double g = angleBetween(steeringMarker.localRotation(), velocityMarker.localRotation());
    body->addTorque(car.transform().up() *
                        (tuning.steerHelperAngularVelStrength * sign * g * mathf::clamp(forward, -200, 200) / 10000),
                    ForceMode::VelocityChange);

    // Turn the velocity with the car, so it goes where it points instead of sliding on.
    const double heading = car.transform().eulerAngles().y;
    // Crossing north makes the heading jump from 359 to 1; the test skips that step, or the
    // velocity would be turned by a huge false angle.
    if (std::fabs(state.lastHeading - heading) < 10) {
        const Quat turn =
            Quat::angleAxis((heading - state.lastHeading) * tuning.steerHelperLinearVelStrength * 0.5, Vec3::up());
        body->setVelocity(turn * body->velocity());
    }
    // Stored even when the turn was skipped; otherwise the gap would stay and block the following
    // steps too.
    state.lastHeading = heading;
}

void DrivingAids::tractionHelper(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    PhysicsBody* body = car.rigid.get();
    if (!body) return;
    Vec3 horizontal = body->velocity();
    horizontal.y = 0;
    const Transform& t = car.transform();
    // Negative when the car slides to its right. The clamp keeps rounding from taking asin out of
    // its range.
    state.sideslipAngle =
        -std::asin(mathf::clamp(dot(t.up(), cross(t.forward(), horizontal.normalized())), -1, 1)) * kRad2Deg;
    state.yawRate = body->angularVelocity().y;
    for (const Ref<CarWheel>& ref : {car.frontLeftWheel, car.frontRightWheel}) {
        CarWheel* wheel = ref.get();
        if (!wheel) continue;
        // Front wheels steered towards the side the car slides to lose sideways grip as it spins
        // faster: strength 0.1 at 2 rad/s leaves 0.8. Otherwise grip returns to 1.
        wheel->tractionHelpedSidewaysStiffness =
            state.sideslipAngle * wheel->steerAngle() >= 0
                ? 1.0
                : 1.0 - mathf::clamp01(tuning.tractionHelperStrength * std::fabs(state.yawRate));
    }
}

void DrivingAids::stabilityCheck(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    auto slip = [](const Ref<CarWheel>& ref) {
        const CarWheel* w = ref.get();
        return w ? w->sidewaysSlip() : 0.0;
    };
    // Signed sums, so opposite slips within a pair cancel out. Drivetrain::command uses the sign
    // to choose the wheel to brake.
    state.frontSlip = slip(car.frontLeftWheel) + slip(car.frontRightWheel);
    state.rearSlip = slip(car.rearLeftWheel) + slip(car.rearRightWheel);
    // By this code overSteering means slip of the front pair and underSteering slip of the rear
    // pair; Drivetrain::command brakes the same pair, so keep both in step.
    state.overSteering = std::fabs(state.frontSlip) >= tuning.espThreshold;
    state.underSteering = std::fabs(state.rearSlip) >= tuning.espThreshold;
    state.espActive = state.overSteering || state.underSteering;
}

}  // namespace vehicle
