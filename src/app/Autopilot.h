#pragma once
// The autopilot: a virtual driver for headless runs and demos. It writes the same raw
// inputs a player's controls write (gas, brake, steering, nitrous) on the player car,
// keeps to the road, overtakes and dodges traffic, and passes traffic close on purpose
// to collect near misses. Distances m, speeds m/s unless named km/h.

#include <vector>

#include "platform/engine.h"

class VMX_CarControllerV3;
class KX_TrafficCar;
class KX_RoadPooling;

class Autopilot : public engine::Component {
public:
    /// Speed the autopilot cruises at on a clear road, km/h.
    double cruiseSpeed = 135;
    /// Body gap it leaves when it passes a traffic car on purpose, m. Close enough for
    /// the 1 m side rays to reach the traffic car's sensor volume.
    double passingGap = 0.3;
    /// Keeps out of the oncoming half of a two-way road (x at or below 0).
    bool keepRightOfCentre = false;

    void describe(engine::Fields& f) override;
    /// After every frame's updates, so the car's own input reading of the frame is
    /// overruled and the next physics steps drive with the autopilot's inputs.
    void onLateFrame() override;

    /// The car the autopilot drives: the scene's player vehicle when not set.
    engine::Ref<VMX_CarControllerV3> car;

    struct Obstacle {
        double x, z;          ///< centre, world m
        double halfWidth;     ///< m
        double halfLength;    ///< m
        double speed;         ///< along +z, m/s (negative for oncoming traffic)
    };

    /// Steering, gas and brake for one frame, from the car's state and the traffic around
    /// it; pure, so tests can drive it without a scene.
    struct Decision {
        double steer = 0;  ///< -1..1
        double gas = 0;    ///< 0..1
        double brake = 0;  ///< 0..1
        double targetX = 0;
        int passing = -1;  ///< index of the obstacle it brushes past on purpose, or -1
    };
    struct CarState {
        double x, z;        ///< m
        double vx, vz;      ///< m/s
        double yawDegrees;  ///< -180..180, positive to the right
        double halfWidth;   ///< m
        double halfLength;  ///< m
    };
    struct Road {
        double minX, maxX;  ///< the drivable band, m
        std::vector<double> lanes;  ///< lane centres, ascending
    };
    Decision decide(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road);

private:
    void gatherTraffic();
    std::vector<Obstacle> traffic_;
    engine::Ref<KX_RoadPooling> roads_;
    Road road_;                        // kept so a steady frame allocates nothing
    std::vector<double> laneScratch_;
    double preferredLane_ = 0;  // the lane it drifts back to on a clear road
    bool lanePicked_ = false;
};
