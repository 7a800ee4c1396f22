// Effective inputs, engine speed, clutch, nitrous and the highway helpers.

#include "VehicleFixture.h"

namespace vehicle {
using namespace engine;

namespace {

// The tests put a car into a chosen state by writing speed, gear, engine speed or nitrous straight
// into the controller, run some steps and read back what the controller made of it. A step works
// parts of that state out anew, so a test that needs an exact value writes it again before the
// next step or just before the check. Cars whose wheels play no part are built without them.
class EngineModel : public VehicleTest {};

TEST_F(EngineModel, BelowTheMinimumSpeedTheCarGetsGasAndCannotBrake) {
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    struct Case {
        double speed;  // km/h
        double minGas;
        bool brakes;
    };
    // The tabled gas floor falls in a straight line from 1 at 13.33 km/h to 0 at 20: at 18 it is
    // (20 - 18) / (20 - 13.33) = 0.3. The brake is still dead at exactly 20.
    const Case cases[] = {{0, 1, false}, {10, 1, false}, {13.33, 1, false}, {18, 0.3, false},
                          {20, 0, false}, {20.5, 0, true}, {60, 0, true}};
    car.brakeInput = 1;
    car.handbrakeInput = 1;
    for (const Case& c : cases) {
        parts.body->setVelocity(Vec3(0, 0, c.speed / 3.6));
        car.engineRunning = true;
        steps(1);
        EXPECT_NEAR(car.state.speed, c.speed, 1.0) << c.speed;
        car.state.speed = c.speed;  // judge the rules at exactly the tabled speed
        parts.body->setVelocity(Vec3(0, 0, c.speed / 3.6));
        steps(1);
        // The step measured the speed again from the body. At the 20 km/h row a tiny difference
        // would flip the brake result, so the exact value goes back in first.
        car.state.speed = c.speed;
        EXPECT_NEAR(car.state.minGasInput, c.minGas, 0.02) << c.speed << " km/h";
        EXPECT_EQ(car.effectiveBrake() > 0, c.brakes) << c.speed << " km/h";
        // The handbrake's limit is inclusive: a speed equal to minimumSpeed already counts.
        EXPECT_EQ(car.effectiveHandbrake() > 0, c.speed >= car.tuning.minimumSpeed) << c.speed << " km/h";
    }
}

TEST_F(EngineModel, WithTheEngineOffNoTorqueReachesTheWheelsAndTheEngineWindsDown) {
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    flatRoad();
    car.gasInput = 1;
    run(1.0);
    // Without this the zero after killEngine would prove nothing.
    ASSERT_GT(car.state.rawEngineRpm, 0);
    car.killEngine();
    steps(2);
    for (CarWheel* w : parts.wheels) EXPECT_EQ(w->motorTorque(), 0.0);
    EXPECT_EQ(car.state.rawEngineRpm, 0.0);
    // The raw speed drops to zero within two steps, but engineRpm trails behind it and needs time
    // to run down.
    run(2.0);
    EXPECT_LT(car.state.engineRpm, 1.0);
}

TEST_F(EngineModel, AboveMaxspeedNoWheelGetsDriveTorqueAndBelowItTheTorqueReturns) {
    CarParts parts = makeCar({.drive = CarController::DriveLayout::AWD});
    CarController& car = *parts.car;
    flatRoad();
    car.gasInput = 1;
    run(0.5);
    // Top gear, so the torque curve gives torque at these speeds; the body is held at each.
    for (const auto& [kmh, driven] : {std::pair{220.5, false}, std::pair{215.0, true}, std::pair{230.0, false}}) {
        // Gear and speed are set again before each step, because a step may shift the gear or
        // change the body's speed.
        for (int i = 0; i < 3; ++i) {
            car.state.currentGear = 5;
            parts.body->setVelocity(Vec3(0, 0, kmh / 3.6));
            steps(1);
        }
        for (CarWheel* w : parts.wheels) {
            EXPECT_EQ(w->isOverTorque(), !driven) << kmh;
            if (driven)
                EXPECT_GT(w->motorTorque(), 0.0) << kmh;
            else
                EXPECT_EQ(w->motorTorque(), 0.0) << kmh;
        }
    }
}

TEST_F(EngineModel, SteerHelperStrengthFollowsTheHighwaySetting) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    // The strength is -0.3 + 0.13 * setting, held between -0.3 and 1: a setting of 4 gives 0.22,
    // while 15 stays at 1 and -2 at -0.3.
    const struct {
        double setting, strength;
    } cases[] = {{0, -0.3}, {4, 0.22}, {10, 1}, {15, 1}, {-2, -0.3}};
    for (const auto& c : cases) {
        car.tuning.highwaySteeringHelper = c.setting;
        steps(1);
        EXPECT_NEAR(car.tuning.steerHelperLinearVelStrength, c.strength, 1e-9) << c.setting;
        EXPECT_NEAR(car.tuning.steerHelperAngularVelStrength, c.strength, 1e-9) << c.setting;
    }
}

TEST_F(EngineModel, NitrousAtFivePointFiveLastsOneStepAndRegeneratesFiveSecondsLater) {
    // Without wheels the car never shifts, so no gear change cuts the gas mid-test.
    CarParts parts = makeCar({.tag = "Player", .withWheels = false});
    CarController& car = *parts.car;
    car.tuning.useNitrous = true;
    car.gasInput = 1;
    car.boostInput = 2.5;
    car.state.nitrous = 5.5;
    steps(1);
    EXPECT_NEAR(car.state.nitrous, 5.0, 1e-9);
    EXPECT_EQ(car.state.nitrousRegenerateTime, 0.0);
    EXPECT_EQ(car.effectiveBoost(), 1.0) << "the boost ends with the nitrous under 5";
    steps(1);
    EXPECT_NEAR(car.state.nitrous, 5.0, 1e-9);
    // 5 s of rest (the timer counts from the step after the last use), then it refills.
    run(4.96);
    EXPECT_NEAR(car.state.nitrous, 5.0, 1e-9);
    // These steps carry the rest past the 5 s mark that the run stopped just short of.
    steps(3);
    EXPECT_GT(car.state.nitrous, 5.0);
}

TEST_F(EngineModel, TheRevLimiterCutsTheGasAtTheLimitAndReleasesItFivePercentBelow) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    car.tuning.useRevLimiter = true;
    // The order matters, as the limiter remembers that it cut. It cuts at 7000 and lets go below
    // 7000 * 0.95 = 6650, so 6700 is still cut and 6640 is not; 6900 then passes, being under the
    // limit.
    const struct {
        double rpm;
        bool cut;
    } sequence[] = {{6900, false}, {7000, true}, {6700, true}, {6640, false}, {6900, false}};
    for (const auto& s : sequence) {
        car.state.engineRpm = car.state.rawEngineRpm = s.rpm;
        car.tuning.engineInertia = 0;  // hold the engine speed where the test puts it
        steps(1);
        EXPECT_EQ(car.state.cutGas, s.cut) << s.rpm;
    }
}

}  // namespace

}  // namespace vehicle
