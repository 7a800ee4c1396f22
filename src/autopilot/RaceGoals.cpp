#include "autopilot/RaceGoals.h"

#include <algorithm>

#include "kit/LevelRules.h"
#include "platform/physics.h"
#include "vehicle/AiDriver.h"

namespace autopilot {
using namespace engine;

namespace {

/// A rival's body, as the planner sees a car: half width and half length, m.
constexpr double kRivalHalfWidth = 1.0;
constexpr double kRivalHalfLength = 2.35;

}  // namespace

void RaceGoals::gather(std::vector<Obstacle>& obstacles) {
    // The rivals stand in the scene from the start and stay for the level's life.
    if (!rivalsSearched_) {
        std::vector<SceneObject*> found;
        findObjectsWithTag("RaceCar", found);
        for (SceneObject* o : found) rivals_.emplace_back(o);
        rivalsSearched_ = true;
    }
    for (const Ref<SceneObject>& ref : rivals_) {
        const SceneObject* rival = ref.get();
        if (!rival || !rival->activeInHierarchy()) continue;
        const Vec3 p = rival->transform().position();
        const PhysicsBody* body = rival->getComponent<PhysicsBody>();
        const Vec3 v = body ? body->velocity() : Vec3{};
        Obstacle o{p.x, p.z, kRivalHalfWidth, kRivalHalfLength, v.z};
        o.vx = v.x;
        o.queues = false;  // its driver steers round the car ahead
        obstacles.push_back(o);
    }
}

double RaceGoals::paceAgainst(double fastestRival, double cruiseSpeed) {
    return fastestRival > 0 ? std::min(cruiseSpeed, fastestRival + kRaceMargin) : cruiseSpeed;
}

double RaceGoals::pace(double cruiseSpeed) const {
    // Where a crash only costs time, the autopilot races flat out.
    if (!kit::activeLevelRules().offersRevive) return cruiseSpeed;
    // Against how fast the rivals go, not how fast they may: a rival held back by traffic or
    // by its own engine sets an easier pace than its cap.
    double fastest = 0;
    bool anyRival = false;
    for (const Ref<SceneObject>& ref : rivals_)
        if (const SceneObject* rival = ref.get(); rival && rival->activeInHierarchy()) {
            const auto* driver = rival->getComponent<vehicle::AiDriver>();
            const PhysicsBody* body = rival->getComponent<PhysicsBody>();
            if (!driver || !body) continue;
            anyRival = true;
            double speed = body->velocity().z * 3.6;
            if (driver->limitSpeed) speed = std::min(speed, driver->maximumSpeed);
            fastest = std::max(fastest, speed);
        }
    return anyRival ? paceAgainst(std::max(fastest, kSlowestPace - kRaceMargin), cruiseSpeed) : cruiseSpeed;
}

}  // namespace autopilot
