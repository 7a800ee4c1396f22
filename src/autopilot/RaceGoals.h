#pragma once
// What the autopilot minds in the race levels, beside the traffic: the rival cars, which it
// passes as it passes traffic, and its pace. Where a crash ends the run, a margin over the
// fastest rival is all it takes, and every km/h beyond it only makes the traffic harder to
// read; elsewhere it races flat out.
//
// The stunt ramps need nothing of their own: they stand in a lane, and a car that keeps
// its lane takes them square. Swerving for a ramp at these speeds was tried and cost more
// runs than it won. Distances m, speeds m/s unless named km/h.

#include <vector>

#include "autopilot/LanePlanner.h"
#include "platform/engine.h"

namespace autopilot {

class RaceGoals {
public:
    using Obstacle = LanePlanner::Obstacle;

    /// km/h above the fastest rival's cap the autopilot races at.
    static constexpr double kRaceMargin = 10;
    /// km/h the autopilot races at however slow the rivals are (at the start they stand).
    static constexpr double kSlowestPace = 150;

    /// Adds the rivals to `obstacles` (which holds the traffic).
    void gather(std::vector<Obstacle>& obstacles);
    /// The speed to cruise at, km/h, from the autopilot's own.
    double pace(double cruiseSpeed) const;
    /// The pace against a fastest rival going `fastestRival` km/h (0: no rival).
    static double paceAgainst(double fastestRival, double cruiseSpeed);

private:
    std::vector<engine::Ref<engine::SceneObject>> rivals_;
    bool rivalsSearched_ = false;
};

}  // namespace autopilot
