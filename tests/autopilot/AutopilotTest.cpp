// The autopilot's driving decisions on a road of four lanes, and how it holds the buttons
// to carry them out, without a scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "autopilot/Autopilot.h"
#include "autopilot/LanePlanner.h"

namespace autopilot {
namespace {

using Obstacle = Autopilot::Obstacle;

struct AutopilotDecisions : ::testing::Test {
    engine::Engine engine;
    Autopilot* pilot = engine::createObject("Pilot").addComponent<Autopilot>();
    Autopilot::Road road{-7.5, 7.5, {-5.4, -1.8, 1.8, 5.4}};

    /// A car in lane `x` at z = 0 doing `speed` m/s straight ahead.
    static Autopilot::CarState carAt(double x, double speed) { return {x, 0, 0, speed, 0, 0.95, 2.3}; }
    static Obstacle slowCar(double x, double z) { return {x, z, 1.0, 2.3, 10}; }
};

}  // namespace

TEST_F(AutopilotDecisions, OnAClearRoadItHoldsItsLaneAndSpeedsUpToCruise) {
    auto d = pilot->decide(carAt(2.0, 20), {}, road);
    EXPECT_DOUBLE_EQ(d.targetX, 1.8) << "the nearest lane centre";
    EXPECT_EQ(d.gas, 1.0);
    EXPECT_EQ(d.brake, 0.0);
    EXPECT_LT(d.steer, 0.0) << "1.8 lies to the left of 2.0";
    EXPECT_EQ(d.passing, -1);
}

TEST_F(AutopilotDecisions, ASlowerCarAheadSendsItToANeighbouringLaneThatIsClearBesideIt) {
    struct Case {
        std::vector<Obstacle> others;
        double ahead;  // m to the slower car
        double expectedLane;
    };
    const Case cases[] = {
        {{}, 60, -1.8},                         // both neighbours free: the first with the most room
        {{slowCar(-1.8, 1)}, 60, 5.4},          // a car beside us on the left keeps it out of that lane
        {{slowCar(-1.8, 1), slowCar(5.4, -1)}, 30, 1.8},  // boxed in: it stays and slows down
    };
    for (const Case& c : cases) {
        std::vector<Obstacle> traffic = {slowCar(1.8, c.ahead)};
        traffic.insert(traffic.end(), c.others.begin(), c.others.end());
        Autopilot* fresh = engine::createObject("Pilot").addComponent<Autopilot>();
        auto d = fresh->decide(carAt(1.8, 30), traffic, road);
        EXPECT_NEAR(d.targetX, c.expectedLane, 1.7) << c.others.size() << " other cars";
        if (c.expectedLane == 1.8) {
            EXPECT_EQ(d.gas, 0.0);
        }
    }
}

TEST_F(AutopilotDecisions, ItBrushesPastASlowerCarInTheNextLaneCloseEnoughForANearMiss) {
    const double halfWidths = 1.0 + 0.95;
    auto d = pilot->decide(carAt(1.8, 30), {slowCar(5.4, 8)}, road);
    EXPECT_EQ(d.passing, 0);
    EXPECT_NEAR(d.targetX, 5.4 - halfWidths - 0.3, 1e-9) << "0.3 m between the bodies";
    // The 1 m side ray from our centre reaches the sensor volume, 1.5 body widths wide.
    EXPECT_LT(5.4 - d.targetX, 1.0 + 1.5 * 2.0 / 2);
}

TEST_F(AutopilotDecisions, WithNoWayPastItSlowsBehindTheCarAhead) {
    // A wall of three slow cars across the lanes it may use, 20 m ahead.
    std::vector<Obstacle> traffic = {slowCar(-1.8, 20), slowCar(1.8, 20), slowCar(5.4, 20), slowCar(-5.4, 20)};
    auto d = pilot->decide(carAt(1.8, 30), traffic, road);
    EXPECT_EQ(d.passing, -1);
    EXPECT_EQ(d.gas, 0.0);
    EXPECT_GT(d.brake, 0.0);
}

TEST_F(AutopilotDecisions, KeepingRightOfCentreItNeverAimsAtTheOncomingHalf) {
    pilot->keepRightOfCentre = true;
    // Passing on the left of a car in the inner lane would cross the centre line: go right.
    auto d = pilot->decide(carAt(1.8, 30), {slowCar(1.8, 40)}, road);
    EXPECT_GT(d.targetX, 1.8);
    auto clear = pilot->decide(carAt(-1.8, 30), {}, road);
    EXPECT_GT(clear.targetX, 0.0) << "back to a lane of its own direction";
}

TEST_F(AutopilotDecisions, ItDoesNotBrakeAtACrawlWhereBrakingWouldReverse) {
    std::vector<Obstacle> traffic = {{1.8, 6, 1.0, 2.3, 0}};
    auto d = pilot->decide(carAt(1.8, 4), traffic, road);
    EXPECT_EQ(d.brake, 0.0);
    EXPECT_EQ(d.gas, 0.0);
}

TEST_F(AutopilotDecisions, ItChangesLanesWellBeforeAStoppedCarRatherThanBrakingForIt) {
    // 120 m ahead at 40 m/s: three seconds away, the lane next to it is free.
    auto d = pilot->decide(carAt(1.8, 40), {{1.8, 120, 1.0, 2.3, 0}}, road);
    EXPECT_NEAR(std::abs(d.targetX - 1.8), 3.6, 1e-9) << "a neighbouring lane";
    EXPECT_EQ(d.brake, 0.0);
    EXPECT_EQ(d.gas, 1.0);
}

TEST_F(AutopilotDecisions, ItFlashesASlowerCarCloseAheadInItsLaneButNotOneAlreadyLeaving) {
    struct Case {
        Obstacle ahead;
        bool horn;
    };
    Obstacle leaving = slowCar(1.8, 14);
    leaving.changingLane = true;
    leaving.toX = 5.4;
    const Case cases[] = {
        {slowCar(1.8, 14), true},    // within the high beam's reach
        {slowCar(1.8, 40), false},   // out of reach
        {slowCar(5.4, 14), false},   // in the next lane
        {leaving, false},            // it is on its way out already
    };
    // Boxed in on both sides, so it stays behind the car and cannot simply pass it.
    for (const Case& c : cases) {
        Autopilot* fresh = engine::createObject("Pilot").addComponent<Autopilot>();
        auto d = fresh->decide(carAt(1.8, 12), {c.ahead, slowCar(-1.8, 0), {5.4, 0, 1.0, 2.3, 12}}, road);
        EXPECT_EQ(d.horn, c.horn) << "car at x " << c.ahead.x << ", " << c.ahead.z << " m ahead";
    }
}

TEST_F(AutopilotDecisions, ABusMergingInCloseBehindDoesNotMakeItBrake) {
    // The bus's front is just behind ours: braking would only let it run into us.
    Obstacle bus{3.0, -9.2, 1.3, 5.6, 10};
    bus.changingLane = true;
    bus.toX = 1.8;
    auto d = pilot->decide(carAt(1.8, 8), {bus, slowCar(-1.8, 0), {5.4, 0, 1.0, 2.3, 8}}, road);
    EXPECT_NE(d.slowingFor, 0);
    EXPECT_GT(d.targetSpeed, 10);
    EXPECT_EQ(d.brake, 0.0);
}

TEST_F(AutopilotDecisions, ItSlowsForATruckDriftingIntoItsLaneWhileItWouldBeLevelWithIt) {
    // Reaching the truck's tail it is still clear of our lane; by the time we are past its
    // front it has drifted in.
    Obstacle truck{5.0, 27, 1.3, 4.0, 9.5};
    truck.vx = -0.8;
    truck.changingLane = true;
    truck.toX = 1.8;
    // Held in the lane by a car beside it on the left.
    auto d = pilot->decide(carAt(1.8, 44), {truck, {-1.8, 0, 1.0, 2.3, 44}}, road);
    ASSERT_NEAR(d.targetX, 1.8, 0.5);
    EXPECT_EQ(d.slowingFor, 0);
    EXPECT_LT(d.targetSpeed, 44);
}

TEST_F(AutopilotDecisions, ACarMergingBehindASlowOneIsExpectedToStopThereUnlessItIsARival) {
    // The car ahead turns into the next lane right behind a slow bus: traffic that senses the
    // car ahead of it almost stops, so it will not drive on at its 15 m/s. A race rival steers
    // past the bus instead.
    for (const bool queues : {true, false}) {
        Obstacle merging = slowCar(1.8, 30);
        merging.speed = 15;
        merging.changingLane = true;
        merging.toX = 5.4;
        merging.queues = queues;
        const Obstacle bus{5.4, 40, 1.3, 5.0, 8};
        // Boxed in on the left, it stays in its lane either way.
        Autopilot* fresh = engine::createObject("Pilot").addComponent<Autopilot>();
        auto d = fresh->decide(carAt(1.8, 20), {merging, bus, {-1.8, 0, 1.0, 2.3, 20}}, road);
        if (queues) {
            EXPECT_EQ(d.slowingFor, 0);
            EXPECT_LT(d.targetSpeed, 20) << "m/s: it slows down instead of closing in on it";
        } else {
            EXPECT_GT(d.targetSpeed, 20) << "m/s: a rival at 15 m/s 30 m ahead leaves room to close in";
        }
    }
}

TEST(LanePlannerSlowest, ACarTooSlowToFollowIsPassedEvenWhereFollowingItWouldPay) {
    // On a road of two lanes, 25 m ahead in ours a car at 14 m/s and 30 m ahead in the other
    // one at 15 m/s: following the faster one gains too little to pay for the change, unless the
    // slower one cannot be followed at all. The same planner is asked both ways in turn: the
    // second question is planned afresh.
    struct Case {
        double slowest;  // m/s
        double lane;
    };
    LanePlanner planner;
    for (const Case c : {Case{0, 1.8}, Case{14.5, 5.4}}) {
        LanePlanner::Style style{};
        style.slowestSpeed = c.slowest;
        const LanePlanner::CarState car{1.8, 0, 0, 25, 0, 0.95, 2.3};
        const std::vector<LanePlanner::Obstacle> traffic{
            {1.8, 25, 1.0, 2.3, 14}, {5.4, 30, 1.0, 2.3, 15}};
        const LanePlanner::Decision d = planner.decide(car, traffic, {0, 7.5, {1.8, 5.4}}, style);
        EXPECT_NEAR(d.targetX, c.lane, 0.5) << "the slowest car it can follow: " << c.slowest << " m/s";
    }
}

TEST(AutopilotButtons, HeldAndLetGoTheButtonsFollowTheWantedValuesThroughTheirRamps) {
    // The buttons' ramps: up 3 per second, down 5 per second, at 60 frames a second.
    const double frame = 1.0 / 60, rise = 3, fall = 5;
    auto ramp = [&](double value, bool held) { return std::clamp(value + (held ? rise : -fall) * frame, 0.0, 1.0); };
    struct Case {
        double steer, gas, brake;
    };
    for (const Case c : {Case{0.5, 1.0, 0.0}, Case{-0.3, 0.4, 0.0}, Case{0.0, 0.0, 0.6}, Case{-1.0, 0.0, 1.0}}) {
        Autopilot::Decision d;
        d.steer = c.steer;
        d.gas = c.gas;
        d.brake = c.brake;
        // Start from the opposite: full right and full gas, brake off.
        Autopilot::Buttons b{1.0, 0.0, 0.0, 1.0};
        double steerSum = 0, gasSum = 0, brakeSum = 0;
        for (int i = 0; i < 120; ++i) {
            Autopilot::Presses p = Autopilot::press(d, b, frame, rise, fall);
            EXPECT_FALSE(p.left && p.right) << "never both steering buttons";
            b = {ramp(b.gas, p.gas), ramp(b.brake, p.brake), ramp(b.left, p.left), ramp(b.right, p.right)};
            if (i >= 60) {  // after a second the values hover at the wanted ones
                steerSum += b.right - b.left;
                gasSum += b.gas;
                brakeSum += b.brake;
            }
        }
        EXPECT_NEAR(steerSum / 60, c.steer, 0.05) << "steer " << c.steer;
        EXPECT_NEAR(gasSum / 60, c.gas, 0.05) << "gas " << c.gas;
        EXPECT_NEAR(brakeSum / 60, c.brake, 0.05) << "brake " << c.brake;
    }
}

TEST(LanePlannerRepeats, AskedAgainItGivesTheSameDecisionOnlyForTheVerySameInput) {
    // A frame with no physics step asks again with the same input (at a later time) and gets
    // the last decision back unplanned; any change to the input, however small, is planned
    // afresh. The fresh plan comes from a planner with the same history, asked with an extra
    // parked car far behind that changes nothing but cannot be mistaken for the last input.
    // The changed input comes a search interval later, so its lane is searched again too.
    using Planner = LanePlanner;
    struct Input {
        Planner::CarState car{1.8, 0, 0, 30, 0, 0.95, 2.3};
        std::vector<Planner::Obstacle> traffic{{1.8, 40, 1.0, 2.3, 10}, {5.4, 8, 1.0, 2.3, 10}};
        Planner::Road road{-7.5, 7.5, {-5.4, -1.8, 1.8, 5.4}};
        Planner::Style style{};
    };
    auto same = [](const Planner::Decision& a, const Planner::Decision& b) {
        return a.steer == b.steer && a.gas == b.gas && a.brake == b.brake && a.nitrous == b.nitrous &&
               a.horn == b.horn && a.targetX == b.targetX && a.passing == b.passing &&
               a.targetSpeed == b.targetSpeed && a.slowingFor == b.slowingFor && a.brakingPlan == b.brakingPlan;
    };
    struct Case {
        const char* change;
        void (*apply)(Input&);
    };
    const Case cases[] = {
        {"the car's place", [](Input& in) { in.car.x = -1.8; }},
        {"the car's speed", [](Input& in) { in.car.vz = 4; }},
        {"the car's heading", [](Input& in) { in.car.yawDegrees = 3; }},
        {"a car ahead changing lanes", [](Input& in) {
             in.traffic[0].changingLane = true;
             in.traffic[0].toX = -1.8;
         }},
        {"a car ahead driving faster", [](Input& in) { in.traffic[0].speed = 45; }},
        {"one car more", [](Input& in) { in.traffic.push_back({-1.8, 30, 1.0, 2.3, 10}); }},
        {"fewer lanes", [](Input& in) { in.road.lanes = {1.8, 5.4}; }},
        {"a lower cruise speed", [](Input& in) { in.style.cruiseSpeed = 60; }},
        {"a lower top speed of the car", [](Input& in) { in.car.topSpeed = 100; }},
    };
    for (const Case& c : cases) {
        const Input base;
        Input changed;
        c.apply(changed);
        Planner repeating, fresh;
        const Planner::Decision first = repeating.decide(base.car, base.traffic, base.road, base.style);
        Input later = base;
        later.car.time = Planner::kSearchInterval / 2;
        EXPECT_TRUE(same(repeating.decide(later.car, later.traffic, later.road, later.style), first)) << c.change;
        changed.car.time = Planner::kSearchInterval;
        const Planner::Decision got = repeating.decide(changed.car, changed.traffic, changed.road, changed.style);

        fresh.decide(base.car, base.traffic, base.road, base.style);
        fresh.decide(base.car, base.traffic, base.road, base.style);
        Input marked = changed;
        marked.traffic.push_back({-5.4, -1000, 1.0, 2.3, 0});
        const Planner::Decision want = fresh.decide(marked.car, marked.traffic, marked.road, marked.style);
        EXPECT_FALSE(same(want, first)) << c.change << " changes the decision";
        EXPECT_TRUE(same(got, want)) << c.change << " is planned afresh";
    }
}

TEST(LanePlannerCadence, ItHoldsTheLaneItChoseUntilTheNextSearchButBrakesAtOnce) {
    // A slower car far ahead comes within reach 60 m ahead in our lane between two searches:
    // the speed answers it in the same step, and the lane it heads for at the next search
    // (after which it no longer slows for it), or at once where the lanes changed or another
    // car starts signalling a lane change.
    using Planner = LanePlanner;
    using Obstacle = Planner::Obstacle;
    const Planner::Road road{-7.5, 7.5, {-5.4, -1.8, 1.8, 5.4}};
    const Planner::Style style{};
    struct Case {
        const char* when;
        double time;  // s after the first decision
        std::vector<double> lanes;
        bool signals;  // the car far behind signals a lane change
        bool searched;
    };
    const double step = 0.02;  // s, one physics step
    const Case cases[] = {
        {"a step later", step, road.lanes, false, false},
        {"just before the next search", Planner::kSearchInterval - step, road.lanes, false, false},
        {"at the next search", Planner::kSearchInterval, road.lanes, false, true},
        {"a step later, on a road of other lanes", step, {-1.8, 1.8, 5.4}, false, true},
        {"a step later, as another car signals", step, road.lanes, true, true},
    };
    for (const Case& c : cases) {
        Planner planner;
        Planner::CarState car{1.8, 0, 0, 30, 0, 0.95, 2.3};
        std::vector<Obstacle> traffic{{1.8, 2000, 1.0, 2.3, 10}, {-5.4, -500, 1.0, 2.3, 10}};
        const Planner::Decision first = planner.decide(car, traffic, road, style);
        ASSERT_DOUBLE_EQ(first.targetX, 1.8) << "a clear road: it keeps its lane";
        car.z = 30 * c.time;
        car.time = c.time;
        traffic[0].z = car.z + 60;
        if (c.signals) {
            traffic[1].changingLane = true;
            traffic[1].toX = -1.8;
        }
        const Planner::Decision d = planner.decide(car, traffic, {-7.5, 7.5, c.lanes}, style);
        if (c.searched) {
            EXPECT_GT(std::abs(d.targetX - 1.8), 3) << c.when << ": it heads for a neighbouring lane";
        } else {
            EXPECT_DOUBLE_EQ(d.targetX, 1.8) << c.when << ": it holds its lane";
            EXPECT_EQ(d.slowingFor, 0) << c.when << ": the slow car limits its speed at once";
            EXPECT_LT(d.targetSpeed, first.targetSpeed) << c.when;
        }
    }
}

}  // namespace autopilot
