#include "autopilot/PoliceGoal.h"

#include "kit/LevelRules.h"
#include "platform/ui.h"
#include "vehicle/AiDriver.h"

namespace autopilot {
using namespace engine;

double PoliceGoal::slowestToFollow() {
    if (!kit::activeLevelRules().policeChase) return 0;
    // The police car stands in the scene from the start and stays for the level's life.
    if (!searched_) {
        police_ = find("PoliceCar");
        searched_ = true;
    }
    const SceneObject* police = police_.get();
    const auto* driver = police ? police->getComponent<vehicle::AiDriver>() : nullptr;
    if (!driver || !driver->enabled() || !driver->limitSpeed) return 0;
    return driver->maximumSpeed / 3.6;
}

}  // namespace autopilot
