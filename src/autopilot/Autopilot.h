#pragma once
// The autopilot: a virtual driver for headless runs and demos. It drives the player car
// through the level's on-screen controls, holding and letting go of the gas, brake, left,
// right, nitrous and horn buttons as a player's fingers (or the keyboard) would, so the
// buttons' ramps shape its driving as they shape a player's. It plans its lane seconds
// ahead, passes traffic at speed, flashes slow cars out of its lane, and brushes past
// traffic close on purpose to collect near misses.
// Distances m, speeds m/s unless named km/h.

#include <vector>

#include "platform/engine.h"

namespace vehicle {
class CarController;
}
namespace vehicle {
class DrivingControls;
}
namespace traffic {
class TrafficCar;
}
namespace road {
class RoadPool;
}

namespace autopilot {
class Autopilot : public engine::Component {
public:
    /// Speed the autopilot cruises at on a clear road, km/h; the car's own top speed caps it.
    double cruiseSpeed = 400;
    /// Body gap it leaves when it passes a traffic car on purpose, m. Close enough for
    /// the 1 m side rays to reach the traffic car's sensor volume.
    double passingGap = 0.3;
    /// Keeps out of the oncoming half of a two-way road (x at or below 0); set on its own in
    /// a two-way level.
    bool keepRightOfCentre = false;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    /// After every frame's updates: the buttons it holds ramp in the next frame, and the
    /// on-screen controls hand their values to the car before the physics steps after it.
    void onLateFrame() override;

    /// The car the autopilot drives: the scene's player vehicle when not set.
    engine::Ref<vehicle::CarController> car;
    /// The on-screen controls it presses: the scene's when not set.
    engine::Ref<vehicle::DrivingControls> controls;

    struct Obstacle {
        double x, z;          ///< centre, world m
        double halfWidth;     ///< m
        double halfLength;    ///< m
        double speed;         ///< along +z, m/s (negative for oncoming traffic)
        double vx = 0;        ///< sideways, m/s
        /// Where a car that signals a lane change is heading, world x; it counts as being
        /// in both lanes until it is there.
        double toX = 0;
        bool changingLane = false;
    };

    /// Steering, gas, brake and nitrous for one frame, from the car's state and the traffic
    /// around it; pure, so tests can drive it without a scene.
    struct Decision {
        double steer = 0;  ///< -1..1
        double gas = 0;    ///< 0..1
        double brake = 0;  ///< 0..1
        bool nitrous = false;
        /// Flash the high beam (and sound the horn) at the car ahead: it moves out of the lane.
        bool horn = false;
        double targetX = 0;
        int passing = -1;  ///< index of the obstacle it brushes past on purpose, or -1
        double targetSpeed = 0;  ///< the speed it aims for, m/s
        int slowingFor = -1;     ///< index of the obstacle that limits its speed, or -1
        bool brakingPlan = false;  ///< it brakes to let a gap come by
    };
    struct CarState {
        double x, z;        ///< m
        double vx, vz;      ///< m/s
        double yawDegrees;  ///< -180..180, positive to the right
        double halfWidth;   ///< m
        double halfLength;  ///< m
        double topSpeed = 1e9;  ///< the car's top speed, km/h
        bool nitrousReady = false;  ///< the car has nitrous to give
    };
    struct Road {
        double minX, maxX;  ///< the drivable band, m
        std::vector<double> lanes;  ///< lane centres, ascending
    };
    Decision decide(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road);

    /// The buttons' values now (0..1) and which of them to hold through the next frame.
    struct Buttons {
        double gas = 0, brake = 0, left = 0, right = 0;
    };
    struct Presses {
        bool gas = false, brake = false, left = false, right = false, nitrous = false, horn = false;
    };
    /// Holds or lets go of each button so that its ramped value after the next frame comes
    /// closest to the decision's: a steady half steer becomes a held-and-released right
    /// button whose value hovers at 0.5. `rise` and `fall` are the buttons' ramps per second.
    static Presses press(const Decision& d, const Buttons& now, double frameTime, double rise, double fall);

private:
    void gatherTraffic();
    bool findControls();
    std::vector<Obstacle> traffic_;
    std::vector<double> queueSpeed_;   // the speed each obstacle is about to drive at
    std::vector<double> queueTime_;    // when each obstacle closes up on the one ahead, s
    engine::Ref<road::RoadPool> roads_;
    Road road_;                        // kept so a steady frame allocates nothing
    std::vector<double> laneScratch_;
    std::vector<double> planScratch_;  // the lane plan's table, steps x lanes
    std::vector<size_t> nearScratch_;  // the obstacles the plan looks at
    std::vector<double> earlyScratch_, lateScratch_;  // their places at each step
    std::vector<double> oursScratch_, oursSpeedScratch_;  // and ours
    std::vector<std::vector<size_t>> inLaneScratch_, onWayScratch_;  // which of them each check looks at
    std::vector<size_t> everyoneScratch_;
    double preferredLane_ = 0;  // the lane it heads for
    bool lanePicked_ = false;
    bool controlsMissingLogged_ = false;
    double ownTopSpeed_ = 0;      // the car's top speed without a boost, km/h
    bool nitrousSlows_ = false;   // the boost has been seen to lower the top speed
};

}  // namespace autopilot
