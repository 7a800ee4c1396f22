// Whole cars on the real physics: top speed, brakes, lane keeping and a full-lock turn.

#include <cmath>

#include "VehicleFixture.h"

namespace vehicle {
using namespace engine;

namespace {

using DriveLayout = CarController::DriveLayout;

/// A light and a strong player car, as the car templates tune them.
const TestCarOptions lightCar{.name = "Light", .mass = 1200, .maxSpeed = 180, .engineTorque = 7500, .drive = DriveLayout::FWD};
// Drives whole cars on a long flat road and measures speed, position and lean against bounds. Each
// test sets a starting velocity, holds an input or both, then runs steps of 0.02 s. A test that
// goes through several cars clears the world between them, and the road goes with it, so it has to
// be laid again before the next car is made.
const TestCarOptions strongCar{.name = "Strong", .mass = 1600, .maxSpeed = 260, .engineTorque = 12000, .drive = DriveLayout::AWD};

class Driving : public VehicleTest {
protected:
    void SetUp() override { flatRoad(20000); }
    static double kmh(const CarParts& parts) { return parts.body->velocity().length() * 3.6; }
    // The lean of the car's up axis from the vertical in any direction, so pitch counts as well as
    // roll.
    static double rollDegrees(const CarParts& parts) {
        return angleBetween(parts.object().transform().up(), Vec3::up());
    }
};

TEST_F(Driving, EachCarReachesItsTopSpeedAndNoMore) {
    for (const TestCarOptions& tuning : {lightCar, strongCar}) {
        engine.clearWorld();
        flatRoad(20000);
        CarParts parts = makeCar(tuning);
        parts.car->gasInput = 1;
        double reachedAt = -1, peak = 0;
        // 3000 steps of 0.02 s, a minute of driving.
        for (int i = 0; i < 60 * 50; ++i) {
            steps(1);
            const double v = kmh(parts);
            peak = std::max(peak, v);
            // Within 3 km/h counts as reached, 177 for the light car; a car that never gets there
            // leaves -1, which fails the first check below.
            if (reachedAt < 0 && v >= tuning.maxSpeed - 3) reachedAt = i * 0.02;
        }
        EXPECT_GT(reachedAt, 5.0) << tuning.name << " is a car, not a rocket";
        EXPECT_LT(reachedAt, 40.0) << tuning.name << " peak " << peak;
        EXPECT_LE(peak, tuning.maxSpeed + 3) << tuning.name;
        EXPECT_LT(rollDegrees(parts), 3) << tuning.name;
        EXPECT_LT(std::fabs(parts.object().transform().position().x), 1.0) << tuning.name << " runs straight";
    }
}

TEST_F(Driving, BrakesStopTheCarAndOnTheHighwayHoldItAtTheMinimumSpeed) {
    for (double minimum : {0.0, 20.0}) {
        engine.clearWorld();
        flatRoad(20000);
        CarParts parts = makeCar(lightCar);
        CarController& car = *parts.car;
        car.tuning.minimumSpeed = minimum;
        parts.body->setVelocity(Vec3(0, 0, 100 / 3.6));
        steps(1);
        const double startZ = parts.object().transform().position().z;
        car.brakeInput = 1;
        double stoppedAfter = -1;
        for (int i = 0; i < 250 && stoppedAfter < 0; ++i) {
            steps(1);
            if (kmh(parts) < 1) stoppedAfter = i * 0.02;
        }
        if (minimum == 0) {
            ASSERT_GT(stoppedAfter, 0) << "the car stops";
            EXPECT_LT(stoppedAfter, 4.0);
            // Stopping from 27.8 m/s within 60 m takes an average of at least 27.8 * 27.8 / 120,
            // about 6.4 m/s of speed lost per second.
            EXPECT_LT(parts.object().transform().position().z - startZ, 60) << "from 100 km/h";
        } else {
            EXPECT_LT(stoppedAfter, 0) << "a highway car never stops on its own brakes";
            EXPECT_GT(kmh(parts), 12);
            EXPECT_LT(kmh(parts), 22);
        }
    }
}

TEST_F(Driving, WithNoInputTheCarHoldsItsLaneAndTurnsBackToTheRoad) {
    CarParts parts = makeCar({.position = {3.5, 0.6, 0}});
    parts.body->setVelocity(Vec3(0, 0, 100 / 3.6));
    parts.car->gasInput = 0.6;
    run(10);
    const Transform& t = parts.object().transform();
    EXPECT_NEAR(t.position().x, 3.5, 0.5);
    EXPECT_GT(kmh(parts), 60);

    engine.clearWorld();
    flatRoad(20000);
    // The first car went with the cleared world, and t with it; from here on read through parts.
    parts = makeCar({.position = {0, 0.6, 0}, .rotation = Quat::euler(0, 8, 0)});
    parts.body->setVelocity(Quat::euler(0, 8, 0) * Vec3(0, 0, 100 / 3.6));
    parts.car->gasInput = 0.6;
    run(10);
    // deltaAngle wraps the yaw, so 359.5 degrees counts as -0.5.
    const double yaw = mathf::deltaAngle(0, parts.object().transform().eulerAngles().y);
    EXPECT_LT(std::fabs(yaw), 1.0) << "turned back to the highway's direction";
    // At 8 degrees off, 27.8 m/s carries the car 3.9 m sideways each second, 39 m in 10 s if it
    // never turned back.
    EXPECT_LT(std::fabs(parts.object().transform().position().x), 15.0);
}

TEST_F(Driving, AFullLockTurnAtSpeedStaysOnItsWheels) {
    for (const TestCarOptions& tuning : {lightCar, strongCar}) {
        engine.clearWorld();
        flatRoad(20000);
        CarParts parts = makeCar(tuning);
        parts.body->setVelocity(Vec3(0, 0, 120 / 3.6));
        parts.car->gasInput = 1;
        parts.car->steerInput = 1;
        double worstRoll = 0;
        for (int i = 0; i < 300; ++i) {
            steps(1);
            // The worst lean of the 6 s is kept, so a car that tips and falls back is caught too.
            worstRoll = std::max(worstRoll, rollDegrees(parts));
        }
        EXPECT_LT(worstRoll, 15) << tuning.name;
        EXPECT_GT(kmh(parts), 40) << tuning.name << " still driving";
    }
}

}  // namespace

}  // namespace vehicle
