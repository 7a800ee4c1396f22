// Putting the car back: the upright reset, the road keeper, the reset after a rewarded
// video; and the makers' temporary speed booster.

#include "kit/RunState.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"

namespace vehicle {
using namespace engine;

void CarController::ResetCar() {
    PhysicsBody* body = rigid.get();
    if (!(speed < 5) || !body || body->isKinematic || !settings().autoReset) return;
    Transform& t = transform();
    const Vec3 euler = t.eulerAngles();
    const bool rolled = euler.z > 60 && euler.z < 300;
    const bool turned = euler.y > 40 && euler.y < 320;
    if (!rolled && !turned) return;
    // Kept across episodes on purpose: a car that keeps getting stuck is reset sooner.
    resetTime += Time::deltaTime();
    if (resetTime > 3) {
        const Vec3 p = t.position();
        t.setPositionAndRotation(Vec3(p.x, p.y + 1, p.z + 10), Quat::identity());
        resetTime = 0;
    }
}

void CarController::CheckRoadWidth() {
    PhysicsBody* body = rigid.get();
    if (!roadPooling || !body || body->isKinematic) return;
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

void CarController::ResetRewarded() {
    log("RESETOWN");
    Transform& t = transform();
    const Vec3 p = t.position();
    t.setPositionAndRotation(Vec3(p.x, p.y + 0.5, p.z - 20), Quat::identity());
}

void CarController::GenerateBooster() {
    if (!compareTag("Player") || a != 0) return;
    aa = maxspeed;
    bb = engineTorque;
    cc = maxEngineRPM;
    dd = minEngineRPM;
    // Absolute values: a car faster than 220 km/h of its own drives slower while boosted.
    maxspeed = 220;
    engineTorque = 2000;
    maxEngineRPM = 7000;
    minEngineRPM = 2000;
    engineInertia = 1;
    if (PhysicsBody* body = rigid.get()) body->mass = 1000;
    a += 1;
    BoosterIsOn = true;
    invoke(&CarController::boosterOff, 5.1);
}

void CarController::boosterOff() {
    a = 0;
    BoosterIsOn = false;
    maxspeed = aa;
    engineTorque = bb;
    maxEngineRPM = cc;
    minEngineRPM = dd;
    engineInertia = 1;
    if (PhysicsBody* body = rigid.get()) body->mass = 1500;
}

}  // namespace vehicle
