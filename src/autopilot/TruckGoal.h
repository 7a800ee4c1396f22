#pragma once
// What the autopilot minds in the health levels, beside the traffic: the rescue truck. A car
// driven into the truck's loading bay rides along and comes back repaired, so while the
// truck waits on the road ahead the autopilot heads for its lane. Distances m.

#include <limits>

#include "platform/engine.h"

namespace vehicle {
class CarController;
}

namespace autopilot {

class TruckGoal {
public:
    /// How far ahead the truck is worth heading for, m.
    static constexpr double kReach = 600;
    /// Share of the car's health below which the truck is worth the ride.
    static constexpr double kLowHealth = 0.5;

    /// The x to head for with the car at `carZ`: the waiting truck's, or NaN when there is
    /// none in reach (no truck in the level, behind us, too far, or already driven).
    double goalX(double carZ);

private:
    engine::Ref<engine::SceneObject> truck_;
    engine::Ref<engine::SceneObject> healthBar_;
    bool searched_ = false;
};

}  // namespace autopilot
