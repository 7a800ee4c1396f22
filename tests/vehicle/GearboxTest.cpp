// Gear tables, torque curves and the automatic gearbox.

#include <cmath>

#include "VehicleFixture.h"

namespace vehicle {
using namespace engine;

namespace {

// Checks the numbers the gearbox derives from its tuning and then the shifts made from them. Top
// speed and gear count produce the per-gear limits, shift speeds and torque curves, and the
// automatic shift compares the car's speed with those shift speeds. Tests change a tuning or state
// field, step the simulation, and read the result after the step. Shifts take gearShiftingDelay to
// finish, so a test must run that long before it reads the new gear or direction.
class Gearbox : public VehicleTest {};

TEST_F(Gearbox, TablesWithTheDefaultsMatchTheTuningSheet) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    // The sizes are asserted first because the loops below index up to them. There is one shift
    // speed fewer than gears, since the last gear has nothing above it.
    ASSERT_EQ(car.tuning.maxSpeedForGear.size(), 6u);
    ASSERT_EQ(car.tuning.targetSpeedForGear.size(), 5u);
    ASSERT_EQ(car.tuning.gearTorqueCurves.size(), 6u);
    // The values fit a top speed of 220 split over six gears: 220 * 1.1 / 6 = 40.33 per gear for
    // the limits, and 220 * 0.85 / 6 = 31.17 per gear for the shift speeds.
    const double top[] = {40.33, 80.67, 121, 161.33, 201.67, 242};
    const double target[] = {31.17, 62.33, 93.5, 124.67, 155.83};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(car.tuning.maxSpeedForGear[i], top[i], 0.01) << "gear " << i;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(car.tuning.targetSpeedForGear[i], target[i], 0.01) << "gear " << i;

    struct Key {
        int gear;
        double speed, factor;
    };
    // Above the first gear the factor falls to 0.15 at that gear's share of 220 and to -3 at twice
    // that speed: gear 1 has 220 * 2 / 6 = 73.33, then 146.67. The first gear follows its own
    // shape and reaches zero at its limit of 40.33.
    const Key keys[] = {{0, 0, 2},       {0, 8.07, 2.5},     {0, 40.33, 0},      {1, 0, 0.6833},  {1, 18.33, 0.9167},
                        {1, 73.33, 0.15}, {1, 146.67, -3},   {2, 36.67, 0.8333}, {2, 110, 0.15},  {3, 55, 0.75},
                        {4, 183.33, 0.15}, {5, 0, 0.05},     {5, 91.67, 0.5833}, {5, 440, -3}};
    for (const Key& k : keys)
        EXPECT_NEAR(car.tuning.gearTorqueCurves[k.gear].evaluate(k.speed), k.factor, 0.005) << "gear " << k.gear << " at " << k.speed;
    // The curves hold their ends: flat before the first key, the last value beyond the last.
    EXPECT_DOUBLE_EQ(car.tuning.gearTorqueCurves[2].evaluate(1000), -3);
    EXPECT_DOUBLE_EQ(car.tuning.gearTorqueCurves[0].evaluate(-10), 2);
}

TEST(TorqueCurve, IsSmoothAndNeverOvershootsItsKeys) {
    TorqueCurve curve;
    curve.setKeys({{0, 2}, {8, 2.5}, {40, 0}});
    double previous = curve.evaluate(0);
    double maxValue = previous;
    for (double x = 0.1; x <= 40; x += 0.1) {
        double y = curve.evaluate(x);
        // A straight line between these keys changes by less than 0.01 per sample, so 0.05 leaves
        // room for easing but catches a step.
        EXPECT_LT(std::fabs(y - previous), 0.05) << "jump at " << x;
        maxValue = std::max(maxValue, y);
        previous = y;
    }
    EXPECT_LE(maxValue, 2.5 + 1e-9) << "the peak key stays the peak";
    // A straight line to the second key would already be at 2.0006 here, outside the tolerance, so
    // the curve must leave the first key with zero slope.
    EXPECT_NEAR(curve.evaluate(0.01), 2, 1e-4) << "flat at the first key";
}

TEST_F(Gearbox, AutomaticShiftsHappenAtTheTabledSpeeds) {
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    flatRoad();
    run(0.5);
    // The rule reads the car's speed and the front-left wheel's rotation: hold the body at
    // each test speed and let the wheels roll with it.
    struct Case {
        int from;
        double speed;  // km/h
        int expected;
    };
    // Upshifts come at 0.9 of the current gear's shift speed and downshifts at 0.7 of the next
    // lower gear's: 31.17 * 0.9 = 28.05 going up from gear 0, 31.17 * 0.7 = 21.82 coming back from
    // gear 1. The gap keeps the box from hunting between two gears.
    const Case cases[] = {
        {0, 28.0, 0},   {0, 28.1, 1},   {1, 56.0, 1},   {1, 56.2, 2},   {2, 84.1, 2},   {2, 84.2, 3},
        {3, 112.1, 3},  {3, 112.3, 4},  {4, 140.2, 4},  {4, 140.3, 5},  {1, 21.9, 1},   {1, 21.7, 0},
        {2, 43.7, 2},   {2, 43.5, 1},   {3, 65.5, 3},   {3, 65.4, 2},   {4, 87.3, 4},   {4, 87.2, 3},
        {5, 109.1, 5},  {5, 109.0, 4},
    };
    for (const Case& c : cases) {
        car.state.currentGear = c.from;
        car.state.changingGear = false;
        car.state.direction = 1;
        // Hold the probe speed through the decision and the whole shift.
        for (double t = 0; t < car.tuning.gearShiftingDelay + 0.1; t += 0.02) {
            // Set again before each step, because the drive and the road would otherwise move the
            // speed off the value under test.
            parts.body->setVelocity(Vec3(0, 0, c.speed / 3.6));
            steps(1);
        }
        EXPECT_EQ(car.state.currentGear, c.expected) << "from gear " << c.from << " at " << c.speed << " km/h";
        // Ends a shift that is still running, which could otherwise finish during the next case
        // and overwrite its starting gear.
        car.stopAllSequences();
    }
}

TEST_F(Gearbox, ChangingMaxspeedRebuildsTheCurvesIntoFirstGear) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    car.state.currentGear = 4;
    car.tuning.maxSpeed = 140;
    steps(1);
    EXPECT_EQ(car.state.currentGear, 0);
    EXPECT_DOUBLE_EQ(car.state.gearTablesMaxSpeed, 140);
    // 140 * 1.1 = 154, while the last gear's curve reaches 0.15 at 140 itself.
    EXPECT_NEAR(car.tuning.maxSpeedForGear[5], 154, 1e-9);
    EXPECT_NEAR(car.tuning.gearTorqueCurves[5].evaluate(140), 0.15, 1e-9);
    car.state.currentGear = 3;
    steps(1);
    EXPECT_EQ(car.state.currentGear, 3) << "an unchanged top speed leaves the gear alone";
}

TEST_F(Gearbox, NoGearsAtAllIsReportedAndBecomesOneGear) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    LogCapture log;
    car.tuning.totalGears = 0;
    steps(1);
    EXPECT_TRUE(log.contains("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???"));
    EXPECT_EQ(car.tuning.totalGears, 1);
    steps(2);
    // With one gear the list of shift speeds is empty, so code that looks up a shift speed must
    // allow for there being none.
    EXPECT_EQ(car.tuning.maxSpeedForGear.size(), 1u);
    EXPECT_TRUE(car.tuning.targetSpeedForGear.empty());
    EXPECT_EQ(car.tuning.gearTorqueCurves.size(), 1u);
    EXPECT_TRUE(std::isfinite(car.state.clutchInput)) << "a single gear has no shift speed, and the clutch copes";
}

TEST_F(Gearbox, HoldingTheBrakeAtAStandstillEngagesReverseAndReleasingItReturnsToFirst) {
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    // Turns off the automatic gas, which would otherwise pull the car away from the standstill
    // that reverse needs.
    car.tuning.minimumSpeed = 0;
    flatRoad();
    run(0.5);
    car.brakeInput = 1;
    steps(1);
    EXPECT_TRUE(car.state.changingGear);
    EXPECT_EQ(car.state.direction, 1) << "the direction changes only at the end of the shift";
    run(car.tuning.gearShiftingDelay);
    EXPECT_EQ(car.state.direction, -1);
    EXPECT_EQ(car.state.currentGear, 0);
    EXPECT_DOUBLE_EQ(car.effectiveGas(), 1) << "the brake pedal drives backwards";
    run(1.0);
    EXPECT_LT(car.forwardVelocity(), -0.5) << "the car rolls backwards";

    car.brakeInput = 0;
    car.gasInput = 1;  // brakes while reversing
    // Long enough for the car to be braked from its backward roll and for the shift into first to
    // finish afterwards.
    run(1.5);
    EXPECT_EQ(car.state.direction, 1);
    EXPECT_EQ(car.state.currentGear, 0);
}

}  // namespace

}  // namespace vehicle
