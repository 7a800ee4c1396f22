// The upright reset, the road keeper, the reset after a rewarded video and the booster.

#include "VehicleFixture.h"
#include "levelplay/LevelFlow.h"
#include "road/RoadPool.h"

namespace vehicle {
using namespace engine;

namespace {

// These tests place a car in a state that calls for a reset or a boost, step the physics and
// compare its position, velocity and tuning with exact expected values. The upright reset and the
// road keeper act during physics steps, whereas the rewarded reset and the booster's start take
// effect within the call. A booster keeps its saved tuning in the car but reports itself through
// the static boosterIsOn, which is not tied to one car. Tests with several cases clear the world
// between them, so road, pool, flow and car must be made anew each time.
class Resets : public VehicleTest {};

TEST_F(Resets, AStuckCarIsPutUprightAfterThreeSecondsOnlyWhenSlow) {
    flatRoad();
    // The two speeds lie on either side of the 5 km/h limit.
    for (double kmh : {4.0, 6.0}) {
        engine.clearWorld();
        flatRoad();
        CarParts parts = makeCar({.position = {0, 0.6, 0}, .rotation = Quat::euler(0, 90, 0)});
        CarController& car = *parts.car;
        // Hold the car at its speed, sideways across the road, as a car stuck against a barrier.
        auto hold = [&](double seconds) {
            // The velocity is rewritten before every step because tyre friction would otherwise
            // slow the car. The small tolerance keeps rounding in the summed time from adding a
            // step: 2.9 s gives 145 steps.
            for (double t = 0; t < seconds - 1e-9; t += 0.02) {
                parts.body->setVelocity(Quat::euler(0, 90, 0) * Vec3(0, 0, kmh / 3.6));
                parts.body->setAngularVelocity(Vec3{});
                steps(1);
                // Once past the first moments, a zero stuck time means that the car was just reset
                // or that the rule is not counting. Stopping here keeps the loop from pushing a
                // reset car away from its new place.
                if (car.state.stuckTime == 0 && t > 0.1) break;
            }
        };
        const Vec3 start = parts.object().transform().position();
        hold(2.9);
        if (kmh < 5) {
            EXPECT_GT(car.state.stuckTime, 2.8) << "time accumulates while slow and turned";
            // Brings the total to 3.2 s, past the three-second limit.
            hold(0.3);
            const Vec3 p = parts.object().transform().position();
            EXPECT_NEAR(angleBetween(parts.object().transform().rotation(), Quat::identity()), 0, 1.0);
            EXPECT_EQ(car.state.stuckTime, 0.0);
            // Turned by 90 degrees, the held car drifts along x, so the change in z comes from the
            // reset alone.
            EXPECT_NEAR(p.z - start.z, 10, 0.5) << "moved 10 m forward";
        } else {
            hold(3.0);
            EXPECT_EQ(car.state.stuckTime, 0.0) << "at " << kmh << " km/h the rule never runs";
            EXPECT_NEAR(parts.object().transform().eulerAngles().y, 90, 1.0);
        }
    }
}

TEST_F(Resets, TheRoadKeeperWaitsForTheStartThenPutsStrayCarsBackOnTheRoad) {
    flatRoad();
    createObject("Roads").addComponent<road::RoadPool>();
    levelplay::LevelFlow* flow = createObject("Flow").addComponent<levelplay::LevelFlow>();
    struct Case {
        Vec3 position;
        double kmh;
        bool reset;
    };
    // The cases bracket the limits: x = 9 is left alone but 11 and -11 are not, a height of 11 is
    // too high, and in the middle of the road 8 km/h is too slow while 50 km/h is fine.
    const Case cases[] = {
        {{0, 0.6, 100}, 50, false}, {{0, 0.6, 100}, 8, true},    {{11, 0.6, 100}, 50, true},
        {{-11, 0.6, 100}, 50, true}, {{9, 0.6, 100}, 50, false}, {{0, 11, 100}, 50, true},
    };
    for (const Case& c : cases) {
        // Every case also runs before the start, where even a stray car must stay put.
        for (bool started : {false, true}) {
            engine.clearWorld();
            flatRoad();
            createObject("Roads").addComponent<road::RoadPool>();
            flow = createObject("Flow").addComponent<levelplay::LevelFlow>();
            flow->run().gameStarted = started;
            CarParts parts = makeCar({.position = c.position});
            parts.body->setVelocity(Vec3(0, 0, c.kmh / 3.6));
            steps(1);
            const Vec3 p = parts.object().transform().position();
            // A reset car stands at x = 0, y = 2 and 10 m further on, so (11, 0.6, 100) becomes
            // about (0, 2, 110). The tolerances allow for the movement of one step, about 0.28 m
            // at 50 km/h. For cars already at x = 0, height and distance tell the difference.
            const bool wasReset = p.x == 0 && std::fabs(p.y - 2) < 0.1 && std::fabs(p.z - (c.position.z + 10)) < 0.5;
            EXPECT_EQ(wasReset, started && c.reset) << "at " << c.position.x << "," << c.position.y << " " << c.kmh
                                                   << " km/h, started " << started;
            if (wasReset) {
                EXPECT_NEAR(parts.body->velocity().z, 10, 0.3) << "minimumSpeed x 0.5 m/s forward";
            }
        }
    }
}

TEST_F(Resets, RewardedResetPutsTheCarUprightTwentyMetresBackWithItsVelocity) {
    // The car starts upside down, so the identity rotation below proves that it was turned over.
    CarParts parts = makeCar({.position = {3, 1, 500}, .rotation = Quat::euler(0, 0, 180), .withWheels = false});
    parts.body->useGravity = false;
    parts.body->setVelocity(Vec3(0, 0, 12));
    LogCapture log;
    parts.car->resetRewarded();
    EXPECT_TRUE(log.contains("RESETOWN"));
    Transform& t = parts.object().transform();
    // From (3, 1, 500) the car keeps its x, rises by half a metre and goes back 20 m along z. No
    // step is run, so the values can be compared exactly.
    EXPECT_EQ(t.position(), Vec3(3, 1.5, 480));
    EXPECT_EQ(t.rotation(), Quat::identity());
    EXPECT_EQ(parts.body->velocity(), Vec3(0, 0, 12));
}

TEST_F(Resets, TheBoosterSavesAndRestoresTheTuningAndLeavesTheBodyAt1500Kg) {
    // The starting values all differ from the booster's own, which makes both the change and the
    // later restoration visible. The tag is needed for the booster to start at all.
    CarParts parts = makeCar({.tag = "Player", .mass = 1200, .maxSpeed = 300, .engineTorque = 2600, .withWheels = false});
    CarController& car = *parts.car;
    car.tuning.maxEngineRpm = 8000;
    car.tuning.minEngineRpm = 900;
    car.generateBooster();
    EXPECT_TRUE(CarController::boosterIsOn.get());
    EXPECT_EQ(car.resets.booster.running, 1);
    EXPECT_EQ(car.tuning.maxSpeed, 220);
    EXPECT_EQ(car.tuning.engineTorque, 2000);
    EXPECT_EQ(car.tuning.maxEngineRpm, 7000);
    EXPECT_EQ(car.tuning.minEngineRpm, 2000);
    EXPECT_EQ(parts.body->mass, 1000);
    // Changed so that a second save would be noticed: had the next call stored the tuning again,
    // the saved speed would be 250 instead of 300.
    car.tuning.maxSpeed = 250;
    car.generateBooster();  // while it runs, further calls do nothing
    EXPECT_EQ(car.resets.booster.savedMaxSpeed, 300);
    car.tuning.maxSpeed = 220;

    // The booster lasts about 5.1 s: it is still on after 5.0 s and over after 5.12 s.
    run(5.0);
    EXPECT_TRUE(CarController::boosterIsOn.get());
    run(0.12);
    EXPECT_FALSE(CarController::boosterIsOn.get());
    EXPECT_EQ(car.resets.booster.running, 0);
    EXPECT_EQ(car.tuning.maxSpeed, 300);
    EXPECT_EQ(car.tuning.engineTorque, 2600);
    EXPECT_EQ(car.tuning.maxEngineRpm, 8000);
    EXPECT_EQ(car.tuning.minEngineRpm, 900);
    EXPECT_EQ(parts.body->mass, 1500) << "a fixed mass, not the car's own 1200 kg";
}

TEST_F(Resets, OnlyThePlayerCarBoosts) {
    CarParts parts = makeCar({.withWheels = false});
    parts.car->generateBooster();
    EXPECT_EQ(parts.car->resets.booster.running, 0);
    EXPECT_FALSE(CarController::boosterIsOn.get());
    // A started booster would have lowered the mass to 1000 kg.
    EXPECT_EQ(parts.body->mass, 1500);
}

TEST_F(Resets, NitrousHeldPastTheBoosterStartsTheNextOneInTheFollowingStep) {
    CarParts parts = makeCar({.tag = "Player", .withWheels = false});
    CarController& car = *parts.car;
    car.tuning.useNitrous = true;
    car.tuning.nitrousConsumption = 1;  // enough nitrous for the whole test
    car.gasInput = 1;
    // The boost input is held for the rest of the test; together with full gas it starts the
    // booster from the physics step, without a call to generateBooster() here.
    car.boostInput = 2.5;
    steps(1);
    ASSERT_EQ(car.resets.booster.running, 1);
    // Every frame here is one physics step followed by the scheduled calls.
    std::vector<int> endedAt;
    for (int frame = 0; frame < 300; ++frame) {
        steps(1);
        // With the input still held, the next booster starts one step later, so the stopped state
        // shows up in a single frame. At 0.02 s per frame, 5.1 s is frame 255.
        if (car.resets.booster.running == 0) endedAt.push_back(frame);
    }
    ASSERT_EQ(endedAt.size(), 1u) << "one booster ended within 6 s";
    EXPECT_NEAR(endedAt[0], 255, 1) << "5.1 s after the start, give or take the step it falls in";
    EXPECT_TRUE(CarController::boosterIsOn.get());
}

}  // namespace

}  // namespace vehicle
