// The autopilot's driving decisions on a road of four lanes, without a scene.

#include <gtest/gtest.h>

#include "app/Autopilot.h"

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

TEST_F(AutopilotDecisions, ASlowerCarAheadIsPassedCloseOnTheNearerFreeSide) {
    const double halfWidths = 1.0 + 0.95;
    struct Case {
        double carX, trafficX;
        std::vector<Obstacle> others;
        double expectedX;
    };
    const Case cases[] = {
        // Both sides free: the nearer one (the car sits a little right of the traffic car).
        {2.2, 1.8, {}, 1.8 + halfWidths + 0.3},
        // The right side is taken by a car alongside: pass on the left.
        {2.2, 1.8, {slowCar(5.4, 40)}, 1.8 - halfWidths - 0.3},
    };
    for (const Case& c : cases) {
        std::vector<Obstacle> traffic = {slowCar(c.trafficX, 40)};
        traffic.insert(traffic.end(), c.others.begin(), c.others.end());
        Autopilot* fresh = engine::createObject("Pilot").addComponent<Autopilot>();
        auto d = fresh->decide(carAt(c.carX, 30), traffic, road);
        EXPECT_EQ(d.passing, 0);
        EXPECT_NEAR(d.targetX, c.expectedX, 1e-9) << "car at " << c.carX;
    }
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
