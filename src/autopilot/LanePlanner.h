#pragma once
// The autopilot's decisions for one frame: which lane to head for, how fast to go, how to
// steer, and when to flash the car ahead or use the nitrous. Pure: the car and the traffic
// come in as plain data, so tests can drive it without a scene. It remembers the lane it is
// heading for from frame to frame, and keeps its working lists so a steady frame allocates
// nothing. A frame with no physics step leaves the car and the traffic where they were: asked
// again with the very same input, it gives the decision it gave last time without planning.
// The search for the lane to head for, the dear part, runs every kSearchInterval of game
// time or when the traffic around changes in a way that asks for it; the speed, the steering,
// the brushing past and the flashing follow every new input.
// Distances m, speeds m/s unless named km/h.

#include <cstddef>
#include <limits>
#include <vector>

namespace autopilot {
class LanePlanner {
public:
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
        /// Traffic almost stops once it senses a car close ahead of it; a race rival steers
        /// past instead.
        bool queues = true;
    };

    /// Steering, gas, brake and nitrous for one frame.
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
        /// Game time of this state, s: it paces the lane search. Two states that differ only
        /// in it are the same input.
        double time = 0;
    };
    struct Road {
        double minX, maxX;  ///< the drivable band, m
        std::vector<double> lanes;  ///< lane centres, ascending
    };
    /// How the planner drives, from the autopilot's settings.
    struct Style {
        /// Speed it cruises at on a clear road, km/h; the car's own top speed caps it.
        double cruiseSpeed = 400;
        /// Body gap it leaves when it passes a traffic car on purpose, m.
        double passingGap = 0.3;
        /// Keeps out of the oncoming half of a two-way road (x at or below 0).
        bool keepRightOfCentre = false;
        /// A place across the road it heads for while the road lets it (NaN: none), m.
        double goalX = std::numeric_limits<double>::quiet_NaN();
        /// The slowest car it can follow, m/s: below its minimum speed its brakes let go, so
        /// a plan that would follow a slower car runs into it (and a chased car is caught).
        double slowestSpeed = 0;
    };

    /// Steering, gas, brake and nitrous for one frame, from the car's state and the traffic
    /// around it.
    Decision decide(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road, const Style& style);
    /// Makes room in the working lists for plans around up to `cars` traffic cars, so that
    /// no plan with no more of them allocates (a plan around more makes room itself).
    void reserve(size_t cars);

    /// Game seconds between two searches for the lane to head for: in between, the lane and
    /// the way of driving found last are held (a new car, lane set or goal searches at once).
    static constexpr double kSearchInterval = 0.1;

private:
    Decision plan(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road, const Style& style);
    /// Whether the lane to head for is searched again for this input, or held.
    bool searchDue(const CarState& car, const std::vector<double>& lanes, const Style& style) const;
    /// Searches the lanes (those the car may drive in, ascending) for the one to head for and
    /// whether to brake first; sets preferredLane_ and brakingPlan_.
    void searchLanes(const CarState& car, const std::vector<Obstacle>& traffic, const std::vector<double>& lanes,
                     const Style& style, double top);
    /// Whether this input and the lane it heads for are those of the last decision, bit for bit.
    bool sameAsLast(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road,
                    const Style& style) const;

    // The last decision and what it was made from.
    struct LastDecision {
        bool valid = false;
        CarState car{};
        std::vector<Obstacle> traffic;
        Road road{};
        Style style{};
        double preferredLaneBefore = 0, preferredLaneAfter = 0;
        bool lanePickedBefore = false;
        Decision decision{};
    } last_;
    std::vector<double> queueSpeed_;   // the speed each obstacle is about to drive at
    std::vector<double> queueTime_;    // when each obstacle closes up on the one ahead, s
    std::vector<double> laneScratch_;
    std::vector<double> planScratch_;  // the lane plan's table, steps x lanes
    std::vector<size_t> nearScratch_;  // the obstacles the plan looks at
    std::vector<double> earlyScratch_, lateScratch_;  // their places at each step
    std::vector<double> oursScratch_, oursSpeedScratch_;  // and ours
    // Which of them each check looks at: level with us while staying in a lane (settled once,
    // or step by step for those changing lanes), or on the way to the next lane up.
    std::vector<std::vector<size_t>> stayLevelScratch_, stayDriftingScratch_, onWayScratch_;
    std::vector<double> roomScratch_;  // what the free road ahead in each lane is worth to a plan
    std::vector<double> stayByScratch_;  // how each holds up a stay through one step, m/s or -1
    // Those a block of steps looks at, as a list, a flag per car, and per lane as above.
    std::vector<size_t> blockCarsScratch_;
    std::vector<char> inBlockScratch_, blockAwayScratch_;
    std::vector<std::vector<size_t>> blockLevelScratch_, blockDriftingScratch_;
    /// What the plan's checks need of a car they look at.
    struct NearCar {
        double behind;      ///< m: a car farther behind us than this is behind us
        double frontRoom;   ///< m: room kept ahead before our reaction distance
        double queueTime;   ///< s: when it closes up on the car ahead
        double speed;       ///< m/s now, and once it has closed up
        double queuedSpeed;
        bool forwardOnly;   ///< it and we only drive forward
        /// m: out of reach of any move this far ahead of us or behind us while both drive forward
        double outOfReachAhead, outOfReachBehind;
        /// m: the band of our places sideways that is level with it while it keeps its lane
        double xLo, xHi;
    };
    std::vector<NearCar> nearCarScratch_;
    std::vector<size_t> everyoneScratch_;
    std::vector<size_t> lastInWayScratch_;  // per move checked, the car last found in its way
    size_t reservedCars_ = 0;  // the most cars room was made for
    double preferredLane_ = 0;  // the lane it heads for
    bool lanePicked_ = false;
    bool brakingPlan_ = false;  // it brakes first to let a gap come by
    bool searchNow_ = false;    // something changed that the next decision searches around
    int lastSlowingFor_ = -1;   // the car that limited its speed last time
    // What the last search was made with.
    struct Searched {
        bool valid = false;
        double time = 0;  ///< s
        std::vector<double> lanes;
        double slowestSpeed = 0;
        bool hasGoal = false;
    } searched_;
};

}  // namespace autopilot
