// The traffic pool: building the pool, the recycling window around the camera, where a
// recycled car appears and which way it faces, and hiding cars that would overlap.

#include <cmath>
#include <set>

#include "traffic/TrafficFixture.h"
#include "traffic/SpawnBounds.h"

namespace traffic {
using namespace engine;

namespace {

class TrafficPooling : public StreamingTest {};

TEST_F(TrafficPooling, BuildsTheWholePoolParkedAndNamedAfterTheTemplate) {
    camera();
    handler();
    TrafficPool& p = pool({-1.75, 1.75}, 3);
    frames(1);
    ASSERT_EQ(p.pooledCars.size(), 3u);
    for (auto& car : p.pooledCars) {
        ASSERT_TRUE(car);
        EXPECT_EQ(car->name(), "TrafficCar1(Clone)");
        EXPECT_FALSE(car->object().activeSelf());
        EXPECT_EQ(car->transform().position(), Vec3(0, 0.75, 0)) << "parked where the template stands";
    }
    EXPECT_EQ(TrafficPool::instance(), &p);
}

// The window runs from 15 m behind the camera to 325 m ahead, both ends included.
TEST_F(TrafficPooling, RecyclesOnlyCarsStrictlyOutsideTheWindow) {
    struct Case {
        double offset;  // car z minus camera z, m
        bool moved;
    } cases[] = {{-15.0, false}, {-15.01, true}, {325.0, false}, {325.01, true}, {0.0, false}, {-400.0, true}};
    camera(1000);
    kit::RunState& h = handler();
    TrafficPool& p = pool({-1.75, 1.75}, 1);
    frames(1);
    TrafficCar& car = *p.pooledCars[0];
    h.gameStarted = true;
    for (const Case& c : cases) {
        car.object().setActive(false);
        car.transform().setPosition({7, 0.75, 1000 + c.offset});
        frames(1);
        EXPECT_EQ(car.object().activeSelf(), c.moved) << c.offset;
        EXPECT_EQ(car.transform().position().z != 1000 + c.offset, c.moved) << c.offset;
    }
}

TEST_F(TrafficPooling, PlacesWholeMetresAheadOnALaneCentreAtThePreviousHeight) {
    const std::vector<double> lanes{-5.25, -1.75, 1.75, 5.25};
    camera();
    kit::RunState& h = handler();
    TrafficPool& p = pool(lanes, 1);
    frames(1);
    TrafficCar& car = *p.pooledCars[0];
    h.gameStarted = true;
    std::set<int> aheads;
    std::set<int> laneUsed;
    double cz = 0;
    for (int i = 0; i < 400; ++i) {
        cz += 500;  // every pass leaves the car far behind
        moveCamera(cz);
        const double height = 0.75 + (i % 3);
        car.transform().setPosition({car.transform().position().x, height, car.transform().position().z});
        frames(1);
        const Vec3 at = car.transform().position();
        const double ahead = at.z - cz;
        ASSERT_EQ(ahead, std::round(ahead)) << "whole metres";
        ASSERT_GE(ahead, 100);
        ASSERT_LE(ahead, 299);
        ASSERT_NEAR(at.y, height, 1e-9);
        ASSERT_GE(car.currentLane, 0);
        ASSERT_LT(car.currentLane, 4);
        ASSERT_EQ(at.x, lanes[car.currentLane]);
        aheads.insert(static_cast<int>(ahead));
        laneUsed.insert(car.currentLane);
    }
    EXPECT_LT(*aheads.begin(), 110) << "the range reaches down to 100 m";
    EXPECT_GT(*aheads.rbegin(), 289) << "and up to 299 m";
    EXPECT_EQ(laneUsed.size(), 4u);
}

TEST_F(TrafficPooling, OrientationFollowsTheModeAndTheLaneSide) {
    struct Case {
        Mode mode;
        double laneX;
        double yaw;  // degrees
    } cases[] = {{Mode::TwoWay, 0.0, 180}, {Mode::TwoWay, 0.01, 0}, {Mode::TwoWay, -3.5, 180},
                 {Mode::OneWay, -3.5, 0},  {Mode::TimeAttack, 0.0, 0}, {Mode::Bomb, -3.5, 0}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera(5000);
        kit::RunState& h = handler(c.mode);
        TrafficPool& p = pool({c.laneX}, 1);
        frames(1);
        TrafficCar& car = *p.pooledCars[0];
        car.transform().setRotation(Quat::euler(0, 90, 0));  // whatever it had before
        h.gameStarted = true;
        frames(1);
        ASSERT_TRUE(car.object().activeSelf());
        EXPECT_NEAR(angleBetween(car.transform().rotation(), Quat::euler(0, c.yaw, 0)), 0, 1e-9)
            << "lane x " << c.laneX;
        frames(50);
        EXPECT_EQ(mathf::sign(car.rigid->velocity().z), c.yaw == 0 ? 1.0 : -1.0)
            << "drives the way it faces, lane x " << c.laneX;
    }
}

TEST_F(TrafficPooling, NothingIsRecycledBeforeTheStartAndCarsInTheWindowWaitToBePassed) {
    camera();
    kit::RunState& h = handler();
    TrafficPool& p = pool({-1.75, 1.75}, 4);
    frames(1);
    for (double z = 0; z <= 2000; z += 50) {
        moveCamera(z);
        frames(1);
    }
    for (auto& car : p.pooledCars) {
        EXPECT_FALSE(car->object().activeSelf());
        EXPECT_EQ(car->transform().position().z, 0);
    }

    // The template stands at z = 0: inside the window of a camera at 0 or 15 m...
    moveCamera(15);
    h.gameStarted = true;
    frames(3);
    for (auto& car : p.pooledCars) EXPECT_FALSE(car->object().activeSelf());
    // ...and behind it once the camera is past by more than 15 m.
    moveCamera(15.5);
    frames(1);
    int active = 0;
    for (auto& car : p.pooledCars) active += car->object().activeSelf() ? 1 : 0;
    EXPECT_GE(active, 1);
    for (auto& car : p.pooledCars) EXPECT_GE(car->transform().position().z, 115.5);
}

TEST_F(TrafficPooling, ClippingIsTestedAgainstOtherActiveCarsOnly) {
    camera();
    handler();
    TrafficPool& p = pool({0.0}, 2);
    frames(1);
    TrafficCar& a = drive(p, 0, 0, 200);
    TrafficCar& b = *p.pooledCars[1];
    b.object().setActive(true);
    // Both volumes run from 2.25 m behind the body's centre to 15.75 m ahead of it, so
    // they meet while the cars are at most 18 m apart.
    struct Case {
        double bz;
        bool clips;
    } cases[] = {{200, true}, {205, true}, {217.9, true}, {182.1, true}, {218.1, false}, {181.9, false}, {260, false}};
    for (const Case& c : cases) {
        b.transform().setPosition({0, 0.75, c.bz});
        EXPECT_EQ(p.overlapsAnotherCar(*b.triggerCollider), c.clips) << "b at " << c.bz;
    }
    b.transform().setPosition({0, 0.75, 205});
    a.object().setActive(false);
    EXPECT_FALSE(p.overlapsAnotherCar(*b.triggerCollider)) << "parked cars do not count, nor does the car itself";
}

// A car placed into another's volume is parked at once on its spot and comes back only
// once the camera has passed that spot by more than 15 m.
TEST_F(TrafficPooling, AClippingCarIsHiddenUntilTheCameraPassesItsSpot) {
    camera();
    kit::RunState& h = handler();
    TrafficPool& p = pool({0.0}, 2);
    frames(1);
    TrafficCar& a = *p.pooledCars[0];
    TrafficCar& b = *p.pooledCars[1];
    h.gameStarted = true;
    double cz = 0;
    bool hidden = false;
    for (int i = 0; i < 200 && !hidden; ++i) {
        cz += 1000;  // both far behind: a first, then b, are placed in this frame
        moveCamera(cz);
        frames(1);
        ASSERT_TRUE(a.object().activeSelf()) << "the first car has nothing to clip with";
        hidden = !b.object().activeSelf();
    }
    ASSERT_TRUE(hidden) << "two cars in one lane overlap now and then";
    const double spot = b.transform().position().z;
    EXPECT_GE(spot - cz, 100);
    EXPECT_LE(std::abs(spot - a.transform().position().z), 18) << "it was placed into a's volume";

    // Keep a inside the window and well clear of b's next spot while the camera moves up.
    auto keepA = [&](double camera) {
        moveCamera(camera);
        a.transform().setPosition({0, 0.75, camera + 40});
    };
    keepA(spot + 15);
    frames(1);
    EXPECT_FALSE(b.object().activeSelf());
    EXPECT_EQ(b.transform().position().z, spot) << "parked on its spot";
    keepA(spot + 15.01);
    frames(1);
    EXPECT_TRUE(b.object().activeSelf());
    EXPECT_GE(b.transform().position().z, spot + 115.01);
}

TEST(BoundsExtension, ContainBoundsTestsThePointOfTheTargetNearestTheTransform) {
    Engine engine;
    SceneObject& o = createObject("Probe");
    o.transform().setPosition({0, 0, 0});
    const Bounds mine{{0, 0, 5}, {2, 2, 12}};  // z from -1 to 11
    struct Case {
        Bounds target;
        bool inside;
    } cases[] = {
        {Bounds{{0, 0, 0}, {1, 1, 1}}, true},     // holds the position itself
        {Bounds{{0, 0, 11.5}, {2, 2, 2}}, true},  // nearest point z = 10.5
        {Bounds{{0, 0, 13}, {2, 2, 2}}, false},   // nearest point z = 12
        {Bounds{{0, 0, -2}, {2, 2, 1}}, false},   // nearest point z = -1.5, behind
        {Bounds{{3, 0, 5}, {2, 2, 2}}, false},    // beside, nearest x = 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpawnBounds::containsBounds(o.transform(), mine, c.target), c.inside)
            << c.target.center.x << "," << c.target.center.z;
}

}  // namespace

}  // namespace traffic
