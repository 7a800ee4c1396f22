#pragma once
// What the autopilot minds in the health levels, beside the traffic: its health and the
// rescue truck. Every touch of a traffic car costs health (half of it for a light car against
// a heavy one), so it passes traffic with room to spare rather than brushing by for near
// misses. A car driven into the truck's loading bay rides along and comes back repaired, so
// once the car is hurt and the truck waits on the road ahead the autopilot heads for its
// lane. Distances m.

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
    /// Share of the car's health at or below which the truck is worth the ride: after the
    /// first knock, since one more may cost half the bar.
    static constexpr double kLowHealth = 0.8;
    /// Body gap it leaves when it passes traffic where touching it costs health, m.
    static constexpr double kCarefulGap = 2.4;

    /// The gap to pass traffic with, from the autopilot's own: wider where health counts.
    static double passingGap(double own);
    /// Whether to flash slow cars out of the lane: not where health counts, since a flashed
    /// car swerves into the next lane while the car passes it and scrapes along its side.
    static bool flashesTraffic();

    /// The x to head for with the car at `carZ`: the waiting truck's, or NaN when there is
    /// none in reach (no truck in the level, behind us, too far, or already driven).
    double goalX(double carZ);

private:
    engine::Ref<engine::SceneObject> truck_;
    engine::Ref<engine::SceneObject> healthBar_;
    bool searched_ = false;
};

}  // namespace autopilot
