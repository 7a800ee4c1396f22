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
        obstacles.push_back(o);
    }
}

double RaceGoals::paceAgainst(double fastestRivalCap, double cruiseSpeed) {
    return fastestRivalCap > 0 ? std::min(cruiseSpeed, fastestRivalCap + kRaceMargin) : cruiseSpeed;
}

double RaceGoals::pace(double cruiseSpeed) const {
    // Where a crash only costs time, the autopilot races flat out.
    if (!kit::activeLevelRules().offersRevive) return cruiseSpeed;
    double fastest = 0;
    for (const Ref<SceneObject>& ref : rivals_)
        if (const SceneObject* rival = ref.get(); rival && rival->activeInHierarchy())
            if (const auto* driver = rival->getComponent<vehicle::AiDriver>(); driver && driver->limitSpeed)
                fastest = std::max(fastest, driver->maximumSpeed);
    return paceAgainst(fastest, cruiseSpeed);
}

}  // namespace autopilot
