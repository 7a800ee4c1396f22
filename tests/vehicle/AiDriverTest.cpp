// The computer driver of race rivals: its speed cap and brake zones, the rays that steer it
// off obstacles, backing out when stuck, its route and the cones of the cone level.

#include <cmath>

#include "VehicleFixture.h"
#include "platform/log.h"
#include "vehicle/AiDriver.h"
#include "vehicle/AiWaypoints.h"

namespace vehicle {
using namespace engine;

namespace {

// Checks the computer driver on two levels. The speed cap and pedal rules are static functions,
// called with plain numbers and no world around them. The rest runs on a fixture that lays a flat
// road, hangs waypoints under a route and adds the driver to the car through the tuning callback;
// the tests then step the physics and read the driver's public state, or call its trigger and
// contact handlers directly. One step is 0.02 s, which turns step counts into seconds.
TEST(AiDriverRules, TheSpeedCapFadesTheGasOverItsLastTenPercent) {
    struct Case {
        double speed, gas;
    };
    // The fade runs from 126 to 140 km/h, a tenth of the cap: at 133, (140 - 133) / 14 leaves half
    // the gas. At 150 the factor is held at 0 and does not go negative.
    for (const Case c : {Case{100, 1}, Case{126, 1}, Case{133, 0.5}, Case{140, 0}, Case{150, 0}})
        EXPECT_NEAR(AiDriver::speedCapFactor(c.speed, 140), c.gas, 1e-9) << c.speed << " km/h";
}

TEST(AiDriverRules, PedalsOnTheRouteAndInABrakeZone) {
    struct Case {
        const char* what;
        double n, rays, steer, speed, zone;
        bool shifting;
        double gas, brake;
    };
    // A zone of 0 means no brake zone. In a zone of 50, being 25 km/h over gives 25 / 50 = 0.5
    // brake and being 25 under gives 0.5 gas. Outside one, the two steered rows at 100 km/h put
    // 0.25 * steer on the brake: 0.125 at half steer, 0.25 at full.
    const Case cases[] = {
        {"brake zone of 50 at 75 km/h", 0, 0, 0, 75, 50, false, 0, 0.5},
        {"brake zone of 50 at 25 km/h", 0, 0, 0, 25, 50, false, 0.5, 0},
        {"at walking pace it only pulls away", 0.8, 0, 0.8, 8, 0, false, 1, 0},
        {"half steer at speed brakes a little", 0, 0, 0.5, 100, 0, false, 1, 0.125},
        {"a hard turn takes gas off, never below half", 5, 0, 1, 100, 0, false, 0.5, 0.25},
        {"no gas while shifting", 0, 0, 0, 100, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        const AiDriver::Pedals p = AiDriver::routePedals(c.n, c.rays, c.steer, c.speed, c.shifting, c.zone);
        EXPECT_NEAR(p.gas, c.gas, 1e-9) << c.what;
        EXPECT_NEAR(p.brake, c.brake, 1e-9) << c.what;
    }
}

class AiDriving : public VehicleTest {
protected:
    AiDriving() : VehicleTest(levelsConfig()) {}

    /// A rival on a flat road with a route straight on along +z.
    CarParts rival(Vec3 at = {0, 0.6, 0}) {
        flatRoad();
        SceneObject& route = createObject("Route");
        route.addComponent<AiWaypoints>();
        // Five points at z = 500, 1000 and so on to 2500, children of the route in driving order;
        // the modulo 5 in the route test depends on this count.
        for (int i = 1; i <= 5; ++i) createObject("Point", &route).transform().setPosition({0, 0, 500.0 * i});
        TestCarOptions options;
        options.position = at;
        options.canControl = true;
        options.tune = [](CarController& c) { c.object().addComponent<AiDriver>(); };
        return makeCar(options);
    }
    static AiDriver& driver(const CarParts& p) { return *p.object().getComponent<AiDriver>(); }

    SceneObject& box(Vec3 at, Vec3 size) {
        SceneObject& o = createObject("Obstacle");
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->size = size;
        return o;
    }
};

TEST_F(AiDriving, AnObstacleOnTheTightRightRaySteersItLeft) {
    CarParts p = rival();
    p.body->isKinematic = true;  // the rays' geometry stays as set
    steps(1);
    // The ray is rebuilt here from the wheel's height, so the height is read after the first step
    // and before the box is placed.
    const Vec3 origin(0, p.wheels[0]->transform().position().y, 0);
    // Half the box's size, 0.15 m, brings its near face to 10.16 - 0.15, about 10 m along the ray
    // at 7 degrees; 1 - 10 / 20 then gives the pull of a half, negative for left.
    box(origin + Quat::angleAxis(7, Vec3::up()) * Vec3::forward() * 10.16, {0.3, 0.3, 0.3});
    steps(2);
    const AiDriver& d = driver(p);
    EXPECT_TRUE(d.raycasting);
    EXPECT_NEAR(d.rayInput, -0.5, 0.01) << "an obstacle 10 m along a 20 m ray pulls half";
    EXPECT_FALSE(d.ignoreWaypointNow) << "half a pull does not override the route";
}

TEST_F(AiDriving, TheRaysDoNotSeeTheCarItself) {
    CarParts p = rival();
    p.body->isKinematic = true;
    steps(3);
    EXPECT_FALSE(driver(p).raycasting);
    EXPECT_EQ(driver(p).rayInput, 0.0);
}

TEST_F(AiDriving, ACarStuckAgainstAWallBacksUpAfterFourSecondsAndTriesForwardsAtSix) {
    CarParts p = rival();
    box({0, 1, 3.4}, {20, 3, 1});   // just in front of its nose
    box({0, 1, -3.2}, {20, 3, 1});  // and just behind its tail: backing up frees it neither
    // It stops at the wall almost at once; from then on every step counts as stuck.
    int stoppedAt = -1, backingAt = -1, forwardsAt = -1;
    // At most 600 steps, 12 s, so a car that never changes direction still ends the loop and fails
    // on the -1 left in its variable.
    for (int step = 0; step < 600 && forwardsAt < 0; ++step) {
        steps(1);
        // The car also starts at rest, so the first steps are skipped, or its start would pass for
        // the stop at the wall.
        if (stoppedAt < 0 && p.car->state.speed <= 5 && step > 5) stoppedAt = step;
        if (backingAt >= 0 && step == backingAt + 1) {
            EXPECT_GT(p.car->brakeInput, 0) << "the automatic box backs up on the brake pedal";
            EXPECT_EQ(p.car->gasInput, 0);
        }
        if (backingAt < 0 && p.car->state.direction == -1) backingAt = step;
        if (backingAt >= 0 && p.car->state.direction == 1) forwardsAt = step;
    }
    ASSERT_GE(stoppedAt, 0);
    ASSERT_GE(backingAt, 0) << "it never backed up";
    EXPECT_NEAR((backingAt - stoppedAt) * 0.02, 4.0, 0.15) << "s of stuck time before it backs up";
    ASSERT_GE(forwardsAt, 0) << "it never tried forwards again";
    // Rolling back to the wall behind is not stuck time: it adds a little to the clock.
    const double forwards = (forwardsAt - stoppedAt) * 0.02;
    EXPECT_GE(forwards, 6.0 - 0.03) << "s: with no way out behind either, it tries forwards at 6 s of stuck time";
    EXPECT_LT(forwards, 7.0);
    EXPECT_EQ(driver(p).resetTime, 0.0) << "and starts counting afresh";
}

TEST_F(AiDriving, ItFollowsItsRouteAndCountsThePointsItPasses) {
    CarParts p = rival();
    run(20);
    const AiDriver& d = driver(p);
    EXPECT_GT(p.car->state.speed, 60) << "km/h: it drives";
    EXPECT_NEAR(p.object().transform().position().x, 0, 1.0) << "on the route's line";
    EXPECT_GE(d.totalWaypointPassed, 1);
    EXPECT_EQ(d.currentWaypoint, d.totalWaypointPassed % 5);
}

TEST_F(AiDriving, WithoutARouteItSaysSoAndStops) {
    struct Case {
        bool container;
        const char* line;
    };
    // The order matters: nothing here removes the empty container made by the second case, so the
    // case without one has to run first.
    for (const Case c : {Case{false, "Waypoints Container Couldn't Found!"},
                         Case{true, "Waypoints Container Doesn't Have Any Waypoints!"}}) {
        // Starts capturing before the car exists, so a line logged while it is being made is
        // caught too.
        LogCapture log;
        flatRoad();
        if (c.container) createObject("Route").addComponent<AiWaypoints>();
        TestCarOptions options;
        options.canControl = true;
        options.tune = [](CarController& car) { car.object().addComponent<AiDriver>(); };
        CarParts p = makeCar(options);
        steps(3);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_FALSE(driver(p).enabled());
        destroy(&p.object());
        steps(1);
    }
}

TEST_F(AiDriving, BrakeZonesSetAndClearTheTargetSpeed) {
    CarParts p = rival();
    SceneObject& zone = box({0, 0, 50}, {10, 4, 10});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<AiBrakeZone>()->targetSpeed = 60;
    AiDriver& d = driver(p);
    d.onTriggerEnter(*zone.getComponent<BoxCollider>());
    EXPECT_TRUE(d.inBrakeZone);
    EXPECT_EQ(d.maximumSpeedInBrakeZone, 60);
    d.onTriggerExit(*zone.getComponent<BoxCollider>());
    EXPECT_FALSE(d.inBrakeZone);
    EXPECT_EQ(d.maximumSpeedInBrakeZone, 0);
}

TEST_F(AiDriving, ARivalKnocksConesOffTheRoadOnlyOnTheConeLevel) {
    for (const int level : {2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(engine.loadScene(level));
        CarParts p = rival();
        SceneObject& cone = box({0, 0.3, 10}, {0.4, 0.7, 0.4});
        cone.setTag("Cone");
        Contact contact;
        contact.collider = cone.getComponent<BoxCollider>();
        contact.object = &cone;
        driver(p).onContactEnter(contact);
        // The contact is the same both times and only the level decides: on level 2 the cone must
        // be switched off, on level 3 it must stay.
        EXPECT_EQ(cone.activeSelf(), level != 2);
    }
}

}  // namespace
}  // namespace vehicle
