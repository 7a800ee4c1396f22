#include "autopilot/TruckGoal.h"

#include <algorithm>

#include "kit/LevelRules.h"
#include "platform/ui.h"
#include "vehicle/CarController.h"

namespace autopilot {
using namespace engine;

double TruckGoal::passingGap(double own) {
    return kit::activeLevelRules().hasHealthBar ? std::max(own, kCarefulGap) : own;
}

bool TruckGoal::flashesTraffic() { return !kit::activeLevelRules().hasHealthBar; }

double TruckGoal::goalX(double carZ) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (!kit::activeLevelRules().hasRescueTruck) return none;
    // The truck stands in the scene from the start and stays for the level's life.
    if (!searched_) {
        truck_ = find("BigTruck02");
        healthBar_ = find("HealthSlider");
        searched_ = true;
    }
    const SceneObject* bar = healthBar_.get();
    const Slider* health = bar ? bar->getComponent<Slider>() : nullptr;
    if (health && health->value() > health->maxValue * kLowHealth) return none;
    const SceneObject* truck = truck_.get();
    if (!truck || !truck->activeInHierarchy()) return none;
    // A truck someone drives is carrying the car, or has just set it down.
    if (const auto* c = truck->getComponent<vehicle::CarController>(); c && c->canControl) return none;
    const Vec3 at = truck->transform().position();
    if (at.z < carZ || at.z > carZ + kReach) return none;
    return at.x;
}

}  // namespace autopilot
