// Putting the car back: the upright reset, the road keeper, the reset after a rewarded
// video; and the makers' temporary speed booster.

#include "vehicle/BoosterAndResets.h"

#include "kit/RunState.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void BoosterAndResets::resetIfOverturned(CarController& car) {
    CarState& state = car.state;
    PhysicsBody* body = car.rigid.get();
    // Written as a negated test, so a speed that is not a number also returns. A kinematic body is
    // not driven by the physics and is left where it is.
    if (!(state.speed < 5) || !body || body->isKinematic || !car.settings().autoReset) return;
    Transform& t = car.transform();
    const Vec3 euler = t.eulerAngles();
    // The angles run 0..360, so upright lies around both ends: a roll of 350 is 10 degrees and
    // passes, 90 counts as rolled. Yaw is held tighter, 40 degrees either side of +z.
    const bool rolled = euler.z > 60 && euler.z < 300;
    const bool turned = euler.y > 40 && euler.y < 320;
    if (!rolled && !turned) return;
    // Kept across episodes on purpose: a car that keeps getting stuck is reset sooner.
    state.stuckTime += Time::deltaTime();
    if (state.stuckTime > 3) {
        const Vec3 p = t.position();
        t.setPositionAndRotation(Vec3(p.x, p.y + 1, p.z + 10), Quat::identity());
        state.stuckTime = 0;
    }
}

void BoosterAndResets::checkRoadWidth(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    PhysicsBody* body = car.rigid.get();
    if (!car.roadPool || !body || body->isKinematic) return;
    // Only a run that has not started holds the keeper back; with no run state at all it works.
    if (car.runState() && !car.runState()->gameStarted) return;

    Transform& t = car.transform();
    const Quat rotation = t.rotation();
    const double yaw = rotation.eulerAngles().y;
    // The sign gives the side: 15 degrees right (yaw 15) is 15 / -30 = -0.5, 15 degrees left (yaw
    // 345) is 0.5. From 30 degrees on the value stays at the limit.
    const double d = (yaw > 0 && yaw < 180) ? -30.0 : 30.0;
    state.roadAngle = mathf::clamp(angleBetween(rotation, Quat::identity()) / d, -1, 1);

    const Vec3 p = t.position();
    if (state.speed < 10 || std::fabs(p.x) > 10 || std::fabs(p.y) > 10) {
        t.setPositionAndRotation(Vec3(0, 2, p.z + 10), Quat::identity());
        // The old spin and speed must go with the old pose, or the car would carry them on from
        // the centre line. A minimum speed of 60 gives 30 m/s along +z.
        body->setAngularVelocity(Vec3{});
        body->setVelocity(Vec3(0, 0, tuning.minimumSpeed * 0.5));  // m/s from a km/h setting, as tuned
    }
}

void BoosterAndResets::resetRewarded(CarController& car) {
    log("RESETOWN");
    Transform& t = car.transform();
    const Vec3 p = t.position();
    // Moves the car 20 m back and turns it to +z; x and the body's velocity are kept.
    t.setPositionAndRotation(Vec3(p.x, p.y + 0.5, p.z - 20), Quat::identity());
}

void BoosterAndResets::resetOwn(CarController&) { log("RESETOWN"); }

void BoosterAndResets::start(CarController& car) {
    CarTuning& tuning = car.tuning;
    // A second start while one runs would save the boosted values as the car's own, and end()
    // would then restore those.
    if (!car.compareTag("Player") || booster.running != 0) return;
    booster.savedMaxSpeed = tuning.maxSpeed;
    booster.savedEngineTorque = tuning.engineTorque;
    booster.savedMaxEngineRpm = tuning.maxEngineRpm;
    booster.savedMinEngineRpm = tuning.minEngineRpm;
    // Absolute values: a car faster than 220 km/h of its own drives slower while boosted.
    tuning.maxSpeed = kMaxSpeed;
    tuning.engineTorque = kEngineTorque;
    tuning.maxEngineRpm = 7000;
    tuning.minEngineRpm = 2000;
    tuning.engineInertia = 1;
    if (PhysicsBody* body = car.rigid.get()) body->mass = 1000;
    booster.running += 1;
    CarController::boosterIsOn = true;
    // Comes back through boosterOff() to end(), which clears `running` and so allows the next
    // start.
    car.invoke(&CarController::boosterOff, 5.1);
}

void BoosterAndResets::end(CarController& car) {
    CarTuning& tuning = car.tuning;
    booster.running = 0;
    CarController::boosterIsOn = false;
    tuning.maxSpeed = booster.savedMaxSpeed;
    tuning.engineTorque = booster.savedEngineTorque;
    tuning.maxEngineRpm = booster.savedMaxEngineRpm;
    tuning.minEngineRpm = booster.savedMinEngineRpm;
    tuning.engineInertia = 1;
    if (PhysicsBody* body = car.rigid.get()) body->mass = 1500;
}

}  // namespace vehicle
