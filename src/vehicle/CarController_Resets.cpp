// Putting the car back: the upright reset, the road keeper, the reset after a rewarded
// video; and the makers' temporary speed booster.

#include "kit/RunState.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void CarController::resetIfOverturned() {
    PhysicsBody* body = rigid.get();
    if (!(speed < 5) || !body || body->isKinematic || !settings().autoReset) return;
    Transform& t = transform();
    const Vec3 euler = t.eulerAngles();
    const bool rolled = euler.z > 60 && euler.z < 300;
    const bool turned = euler.y > 40 && euler.y < 320;
    if (!rolled && !turned) return;
    // Kept across episodes on purpose: a car that keeps getting stuck is reset sooner.
    stuckTime += Time::deltaTime();
    if (stuckTime > 3) {
        const Vec3 p = t.position();
        t.setPositionAndRotation(Vec3(p.x, p.y + 1, p.z + 10), Quat::identity());
        stuckTime = 0;
    }
}

void CarController::checkRoadWidth() {
    PhysicsBody* body = rigid.get();
    if (!roadPool || !body || body->isKinematic) return;
    if (runState_ && !runState_->gameStarted) return;

    Transform& t = transform();
    const Quat rotation = t.rotation();
    const double yaw = rotation.eulerAngles().y;
    const double d = (yaw > 0 && yaw < 180) ? -30.0 : 30.0;
    roadAngle = mathf::clamp(angleBetween(rotation, Quat::identity()) / d, -1, 1);

    const Vec3 p = t.position();
    if (speed < 10 || std::fabs(p.x) > 10 || std::fabs(p.y) > 10) {
        t.setPositionAndRotation(Vec3(0, 2, p.z + 10), Quat::identity());
        body->setAngularVelocity(Vec3{});
        body->setVelocity(Vec3(0, 0, minimumSpeed * 0.5));  // m/s from a km/h setting, as tuned
    }
}

void CarController::resetRewarded() {
    log("RESETOWN");
    Transform& t = transform();
    const Vec3 p = t.position();
    t.setPositionAndRotation(Vec3(p.x, p.y + 0.5, p.z - 20), Quat::identity());
}

void CarController::generateBooster() {
    if (!compareTag("Player") || booster.running != 0) return;
    booster.savedMaxSpeed = maxSpeed;
    booster.savedEngineTorque = engineTorque;
    booster.savedMaxEngineRpm = maxEngineRpm;
    booster.savedMinEngineRpm = minEngineRpm;
    // Absolute values: a car faster than 220 km/h of its own drives slower while boosted.
    maxSpeed = 220;
    engineTorque = 2000;
    maxEngineRpm = 7000;
    minEngineRpm = 2000;
    engineInertia = 1;
    if (PhysicsBody* body = rigid.get()) body->mass = 1000;
    booster.running += 1;
    boosterIsOn = true;
    invoke(&CarController::boosterOff, 5.1);
}

void CarController::boosterOff() {
    booster.running = 0;
    boosterIsOn = false;
    maxSpeed = booster.savedMaxSpeed;
    engineTorque = booster.savedEngineTorque;
    maxEngineRpm = booster.savedMaxEngineRpm;
    minEngineRpm = booster.savedMinEngineRpm;
    engineInertia = 1;
    if (PhysicsBody* body = rigid.get()) body->mass = 1500;
}

}  // namespace vehicle
