// Drive torque shares, steering with the heading correction and the road edges, brakes.

#include "VehicleFixture.h"
#include "levelplay/LevelFlow.h"
#include "road/RoadPool.h"

namespace vehicle {
using namespace engine;

namespace {

// These tests set a car's inputs, position and speed, run a few physics steps and read the torque,
// steering angle and brake torque that reached the physics wheels. Wheels 0 and 1 are the front
// pair, 2 and 3 the rear pair. Inputs stay set from one check to the next, while position and
// velocity are written again just before the steps, because the simulation changes them. Where
// several torque layouts are compared, the world is cleared and rebuilt for each.
class Wheels : public VehicleTest {
protected:
    /// The torque a wheel was handed before the clutch, boost, gas and curve factors, from
    /// what it gave the physics wheel in the last step (standing car, first gear, full gas).
    static double baseTorque(const CarController& car, const CarWheel& wheel) {
        // Multiplies the factors that scale the wheel's torque, so that dividing by them gives
        // back the share handed out by the drive type. The curve of index 0 is used, which makes
        // the result valid in first gear only.
        const double factors = (1 - car.state.clutchInput) * car.effectiveBoost() * car.effectiveGas() *
                               car.tuning.gearTorqueCurves[0].evaluate(wheel.report().speedKmh) * car.state.direction;
        // If a factor is zero the share cannot be recovered, and 0 is returned instead of dividing
        // by zero.
        return factors != 0 ? wheel.motorTorque() / factors : 0.0;
    }
};

TEST_F(Wheels, DriveTorqueIsSharedByTheDriveType) {
    using DriveLayout = CarController::DriveLayout;
    struct Case {
        DriveLayout drive;
        double biased;
        double front, rear;  // N m per wheel before the other factors
    };
    // A driven wheel gets 2000 N m with two-wheel drive and 1000 with all four driven. The biased
    // layout splits 1000 by percentage: at 25 the rear wheels get 1000 x 0.25 = 250 and the front
    // ones 750. At 100 the rear wheels still get 1000, not the 2000 of rear-wheel drive.
    const Case cases[] = {
        {DriveLayout::FWD, 100, 2000, 0},  {DriveLayout::RWD, 100, 0, 2000},  {DriveLayout::AWD, 100, 1000, 1000},
        {DriveLayout::BIASED, 100, 0, 1000}, {DriveLayout::BIASED, 25, 750, 250},
    };
    for (const Case& c : cases) {
        engine.clearWorld();
        flatRoad();
        CarParts parts = makeCar({.drive = c.drive});
        parts.car->tuning.biasedWheelTorque = c.biased;
        parts.car->gasInput = 1;
        // Lets the gas reach the wheels. The clutch and speed at that moment do not matter, since
        // baseTorque() divides them out.
        run(0.3);
        const double expected[4] = {c.front, c.front, c.rear, c.rear};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(baseTorque(*parts.car, *parts.wheels[i]), expected[i], 1e-6)
                << "drive " << static_cast<int>(c.drive) << " bias " << c.biased << " wheel " << i;
    }
}

TEST_F(Wheels, HeadingCorrectionCountersTenDegreesToTheRight) {
    flatRoad();
    CarParts parts = makeCar({.rotation = Quat::euler(0, 10, 0)});
    steps(2);
    // Ten degrees to the right give an error of -10 / 20 = -0.5, and times the full steering angle
    // of 20 degrees this is the -10 checked on the front wheels.
    EXPECT_NEAR(parts.car->state.headingError, -0.5, 1e-6);
    EXPECT_NEAR(parts.wheels[0]->steerAngle(), -10, 1e-6);
    EXPECT_NEAR(parts.wheels[1]->steerAngle(), -10, 1e-6);
    EXPECT_EQ(parts.wheels[2]->steerAngle(), 0.0) << "rear wheels do not steer";

    // A yaw of 350 degrees has to be understood as -10, or the correction would go the wrong way.
    parts.object().transform().setRotation(Quat::euler(0, 350, 0));
    steps(2);
    EXPECT_NEAR(parts.wheels[0]->steerAngle(), 10, 0.5) << "turned left, it steers right";
}

TEST_F(Wheels, BeyondTheRoadEdgeTheDriverCanOnlySteerBack) {
    flatRoad();
    // The road is set up before the car, which must already hold its reference to the pool when
    // makeCar returns.
    createObject("Roads").addComponent<road::RoadPool>()->roadWidth = 7.5;
    // Before the start the road keeper rests, so the standing car stays where it is put.
    levelplay::LevelFlow* flow = createObject("Flow").addComponent<levelplay::LevelFlow>();
    CarParts parts = makeCar({.position = {8, 0.6, 0}});
    CarController& car = *parts.car;
    ASSERT_TRUE(car.roadPool);
    struct Case {
        double x, steer, angle;
    };
    // With the edge at 7.5, x = 8 is outside and x = 3 inside. Outside on the right, steering
    // right is cut to 0 while steering left gives the full -20; the left side mirrors this, and
    // inside both directions work.
    const Case cases[] = {{8, 1, 0}, {8, -1, -20}, {-8, -1, 0}, {-8, 1, 20}, {3, 1, 20}, {3, -1, -20}};
    for (const Case& c : cases) {
        Transform& t = parts.object().transform();
        // Facing straight ahead leaves no heading error, so the angle comes from the driver's
        // input alone. The distance along the road is kept.
        t.setPositionAndRotation(Vec3(c.x, 0.6, t.position().z), Quat::identity());
        parts.body->setVelocity(Vec3{});
        car.steerInput = c.steer;
        steps(2);
        EXPECT_NEAR(parts.wheels[0]->steerAngle(), c.angle, 0.05) << "x " << c.x << " steer " << c.steer;
    }

    // Running, and turned 10 degrees right: the road angle steers it back on top of the cut.
    flow->run().gameStarted = true;
    Transform& t = parts.object().transform();
    t.setPositionAndRotation(Vec3(8, 0.6, t.position().z), Quat::euler(0, 10, 0));
    // The car moves along its own heading at 20 m/s, or 72 km/h. Once the run has started, a slow
    // car would be put back in the middle of the road by the keeper.
    parts.body->setVelocity(Quat::euler(0, 10, 0) * Vec3(0, 0, 20));
    car.steerInput = 1;
    steps(1);
    EXPECT_NEAR(car.state.roadAngle, -1.0 / 3.0, 0.01);
    // The full right input adds nothing beyond the edge, so what remains is -1/3 x 20, about -6.7
    // degrees.
    EXPECT_NEAR(parts.wheels[0]->steerAngle(), car.state.roadAngle * 20, 0.2);
}

TEST_F(Wheels, HandbrakeHoldsTheRearWheelsOnlyAboveTheMinimumSpeed) {
    flatRoad();
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    // Gives the car time to settle on its wheels before the brakes are tested.
    run(0.5);
    car.handbrakeInput = 1;
    // The speed is set directly before the step because the brakes depend on it: 30 km/h is above
    // their minimum and the 15 km/h used last is below it.
    parts.body->setVelocity(Vec3(0, 0, 30 / 3.6));
    steps(1);
    EXPECT_EQ(parts.wheels[2]->brakeTorque(), 7500);
    EXPECT_EQ(parts.wheels[3]->brakeTorque(), 7500);
    EXPECT_EQ(parts.wheels[0]->brakeTorque(), 0) << "the front wheels keep their last brake torque";

    car.handbrakeInput = 0;
    car.brakeInput = 1;
    parts.body->setVelocity(Vec3(0, 0, 30 / 3.6));
    steps(1);
    EXPECT_EQ(parts.wheels[0]->brakeTorque(), 5000);
    // The foot brake gives the rear wheels half the front torque, and this replaces the 7500 left
    // by the handbrake.
    EXPECT_EQ(parts.wheels[2]->brakeTorque(), 2500);

    // Both brakes are now applied. The zeros show that the torque of the previous step is cleared
    // below the minimum speed, not merely left unchanged.
    car.handbrakeInput = 1;
    parts.body->setVelocity(Vec3(0, 0, 15 / 3.6));
    steps(1);
    for (CarWheel* w : parts.wheels) EXPECT_EQ(w->brakeTorque(), 0) << "below the minimum speed nothing brakes";
}

TEST_F(Wheels, HighwayTyresAreSetUpFromTheSettings) {
    CarParts parts = makeCar();
    for (CarWheel* w : parts.wheels) {
        const Wheel& physics = *w->physicsWheel();
        // Grip peaks at the extremum slip and levels off at the asymptote. The checks take values
        // from both the forward and the sideways curve.
        EXPECT_DOUBLE_EQ(physics.forwardFriction.extremumSlip, 0.25);
        EXPECT_DOUBLE_EQ(physics.sidewaysFriction.extremumValue, 2);
        EXPECT_DOUBLE_EQ(physics.sidewaysFriction.asymptoteSlip, 2);
        EXPECT_DOUBLE_EQ(physics.forwardFriction.asymptoteValue, 2);
        EXPECT_DOUBLE_EQ(physics.mass, 100) << "a fifteenth of the 1500 kg body";
        EXPECT_GE(physics.forceAppPointDistance, 0.15);
        // Each wheel must refer back to the car it belongs to.
        EXPECT_EQ(w->carController.get(), parts.car);
    }
}

}  // namespace

}  // namespace vehicle
