/*
 * Drives a simulated car over static ground and checks how its wheels stand, pull, slip, brake,
 * hold on a slope and run straight at speed; one test checks the friction curve alone. The driving
 * tests lay the ground, build a car, then let simulated time pass so that the suspension settles
 * before they measure. Input goes in through the torque and steering fields of the wheels, or by
 * setting the body's velocity, and shows once time is stepped. Results come back from the body's
 * motion and the wheels' ground hits.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {

// A 1500 kg car on four wheels, built the way car templates are: a body with a box on
// the root and one wheel object per corner.
struct Car {
    PhysicsBody* body = nullptr;
    // makeCar fills these in this order; the accessors below dereference them unchecked, so an
    // empty Car must not be used.
    Wheel* wheels[4] = {};  // front left, front right, rear left, rear right

    Wheel& fl() const { return *wheels[0]; }
    Wheel& fr() const { return *wheels[1]; }
    Wheel& rl() const { return *wheels[2]; }
    Wheel& rr() const { return *wheels[3]; }
    // Projects the velocity on the car's own axis: sliding sideways adds nothing and rolling
    // backwards gives a negative speed.
    double forwardSpeed() const { return dot(body->velocity(), body->transform().forward()); }
    // Torque goes to the rear pair, which leaves the front wheels as a freely rolling reference
    // for the slip checks.
    void drive(double torque) { rl().motorTorque = rr().motorTorque = torque; }
    void brake(double torque) {
        for (Wheel* w : wheels) w->brakeTorque = torque;
    }
    void steer(double degrees) { fl().steerAngle = fr().steerAngle = degrees; }
};

struct WheelTest : PhysicsFixture {
    Car makeCar(Vec3 position, Quat rotation = {}) {
        Car car;
        SceneObject& root = createObject("Car");
        root.transform().setPositionAndRotation(position, rotation);
        car.body = root.addComponent<PhysicsBody>();
        car.body->mass = 1500;
        car.body->drag = 0.01;
        car.body->angularDrag = 0.5;
        auto* box = root.addComponent<BoxCollider>();
        box->size = {1.8, 0.7, 4.2};
        box->center = {0, 0.5, 0};
        // Low, and midway between the four corners, so the weight splits evenly: 1500 / 4 gives
        // the 375 sprung mass the standing test expects.
        car.body->setCenterOfMass({0, 0.1, 0});
        // Local to the car, in the order of Car::wheels: negative x is left and positive z is
        // front.
        const Vec3 corners[4] = {{-0.8, 0, 1.4}, {0.8, 0, 1.4}, {-0.8, 0, -1.4}, {0.8, 0, -1.4}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = createObject("Wheel", &root);
            o.transform().setLocalPosition(corners[i]);
            Wheel* w = o.addComponent<Wheel>();
            w->radius = 0.35;
            w->mass = 20;
            w->suspensionDistance = 0.2;
            w->suspensionSpring = {35000, 4500, 0.5};
            car.wheels[i] = w;
        }
        return car;
    }
    // One unit thick and centred at y = -0.5, so its top lies at y = 0; it runs from z = -1000 to
    // 3000, room enough for the fast runs.
    SceneObject& flatRoad() { return staticBox("Road", {0, -0.5, 1000}, {200, 1, 4000}); }
};

TEST_F(WheelTest, StandsOnItsSuspensionAtTheTargetPositionWithoutJitter) {
    flatRoad();
    Car car = makeCar({0, 0.5, 0});
    seconds(3.0);
    for (Wheel* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->sprungMass(), 375.0, 1.0);
        EXPECT_NEAR(w->compression(), 0.5, 0.02);
    }
    Vec3 rest = car.body->transform().position();
    seconds(2.0);
    EXPECT_LT(distance(car.body->transform().position(), rest), 1e-4);
    EXPECT_LT(car.body->angularVelocity().length(), 1e-3);
    Vec3 pose;
    Quat rot;
    car.fl().getWorldPose(pose, rot);
    EXPECT_NEAR(pose.y, 0.35, 0.01);  // the wheel centre one radius above the road
}

TEST_F(WheelTest, AcceleratesStraightAndRollsWithoutSlipWhenCoasting) {
    flatRoad();
    Car car = makeCar({0, 0.5, 0});
    seconds(1.0);
    car.drive(800);
    seconds(5.0);
    EXPECT_GT(car.forwardSpeed(), 10.0);
    EXPECT_LT(std::abs(car.body->transform().position().x), 0.05);
    WheelHit hit;
    ASSERT_TRUE(car.rl().getGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0);  // driven wheels turn a little faster than the road
    EXPECT_LT(hit.forwardSlip, 0.2);

    car.drive(0);
    seconds(1.0);
    const double v = car.forwardSpeed();
    for (Wheel* w : car.wheels) {
        // Turns revolutions per minute into surface speed: at radius 0.35, about 272.8 rpm is
        // 28.57 rad/s, or 10 units per second. Rolling without slip means this equals the car's
        // speed.
        double rimSpeed = w->rpm() * 2.0 * kPi / 60.0 * w->radius;
        EXPECT_NEAR(rimSpeed, v, 0.01 * v);
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_LT(std::abs(hit.forwardSlip), 0.01);
        EXPECT_LT(std::abs(hit.sidewaysSlip), 0.01);
    }
}

TEST_F(WheelTest, WheelspinAndHardCorneringRaiseTheSlips) {
    flatRoad();
    Car car = makeCar({0, 0.5, 0});
    seconds(1.0);
    // Torque over radius is the force asked of a driven wheel: 3000 / 0.35 is about 8570, against
    // about 2290 for the 800 that keeps slip below 0.2 in the test above.
    car.drive(3000);
    seconds(0.5);
    WheelHit hit;
    ASSERT_TRUE(car.rr().getGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.5);
    ASSERT_TRUE(car.fl().getGroundHit(hit));
    EXPECT_LT(std::abs(hit.forwardSlip), 0.05);  // undriven front rolls

    car.drive(0);
    // Replaces the whole velocity, sideways part included, but not the wheels' spin, so the time
    // stepped before the next measurement lets them catch up with the road.
    car.body->setVelocity(car.body->transform().forward() * 25.0);
    steps(1);
    for (Wheel* w : car.wheels) w->steerAngle = 0;
    seconds(0.5);
    ASSERT_TRUE(car.fl().getGroundHit(hit));
    // Baseline on the same car, so the check after steering measures what cornering adds.
    const double straightSlip = std::abs(hit.sidewaysSlip);
    car.steer(25);
    seconds(0.6);
    ASSERT_TRUE(car.fl().getGroundHit(hit));
    EXPECT_GT(std::abs(hit.sidewaysSlip), straightSlip + 0.1);
    EXPECT_GT(car.body->angularVelocity().y, 0.3);  // turning right
    EXPECT_GT(car.body->transform().position().x, 0.5);
}

TEST_F(WheelTest, BrakesToAStopAndStaysThere) {
    flatRoad();
    Car car = makeCar({0, 0.5, 0});
    seconds(1.0);
    car.body->setVelocity({0, 0, 20});
    seconds(0.5);
    const double z0 = car.body->transform().position().z;
    car.brake(2500);
    seconds(6.0);
    EXPECT_LT(car.body->velocity().length(), 0.01);
    const double stop = car.body->transform().position().z - z0;
    EXPECT_GT(stop, 15.0);  // brakes, not a wall
    // From about 20 units per second, v² / 2d puts the mean deceleration between 3.3 (60 long) and
    // 13.3 (15 long).
    EXPECT_LT(stop, 60.0);
    // Exactly zero, not merely near it: a braked wheel must lock rather than creep.
    for (Wheel* w : car.wheels) EXPECT_EQ(w->rpm(), 0.0);
    const Vec3 rest = car.body->transform().position();
    seconds(3.0);
    EXPECT_LT(distance(car.body->transform().position(), rest), 1e-4);
}

TEST_F(WheelTest, HoldsStillOnASlopeWithTheBrakeAndRollsAwayWithout) {
    // A 10 degree slope rising towards +z.
    SceneObject& slope = staticBox("Slope", {0, -0.5, 0}, {40, 1, 200});
    const Quat tilt = Quat::euler(-10, 0, 0);
    slope.transform().setRotation(tilt);
    // Rotating the start offset and the car by the same tilt sets the wheels square to the slope,
    // about 0.49 above its surface, close to the 0.5 of the flat tests.
    Car car = makeCar(tilt * Vec3{0, 0.5, 0}, tilt);
    car.brake(3000);
    seconds(2.0);
    const Vec3 held = car.body->transform().position();
    seconds(10.0);
    EXPECT_LT(distance(car.body->transform().position(), held), 1e-3);  // no creep
    EXPECT_LT(car.body->velocity().length(), 1e-3);

    car.brake(0);
    seconds(2.0);
    EXPECT_LT(car.body->transform().position().z, held.z - 1.0);  // rolls back down
}

TEST_F(WheelTest, StableAtTwoHundredFiftyKilometresPerHour) {
    flatRoad();
    Car car = makeCar({0, 0.5, 0});
    seconds(1.0);
    car.body->setVelocity({0, 0, 250.0 / 3.6});
    car.drive(600);
    double maxRoll = 0;
    for (int i = 0; i < 250; ++i) {
        steps(1);
        Vec3 e = car.body->transform().eulerAngles();
        // Maps angles above 180 to negative ones, so a tilt of 359 degrees counts as -1 and not as
        // a rollover.
        auto wrap = [](double a) { return a > 180 ? a - 360 : a; };
        maxRoll = std::max({maxRoll, std::abs(wrap(e.x)), std::abs(wrap(e.z))});
        // Checked after every step, because a wheel that hops and lands again would not show at
        // the end.
        for (Wheel* w : car.wheels) ASSERT_TRUE(w->isGrounded()) << "step " << i;
    }
    EXPECT_LT(maxRoll, 2.0);
    EXPECT_LT(std::abs(car.body->transform().position().x), 0.1);
    EXPECT_GT(car.forwardSpeed(), 60.0);
    EXPECT_LT(std::abs(car.body->angularVelocity().y), 0.01);
}

TEST_F(WheelTest, FrictionCurvePassesItsKeysSmoothlyAndLevelsOff) {
    // A peak of 2.0 at slip 0.25, then a tail of 1.5 from slip 2.0, both scaled by 0.8: the
    // results are 1.6 and 1.2. Negative slip mirrors the sign.
    FrictionCurve c{0.25, 2.0, 2.0, 1.5, 0.8};
    EXPECT_EQ(c.evaluate(0.0), 0.0);
    EXPECT_NEAR(c.evaluate(0.25), 2.0 * 0.8, 1e-12);
    EXPECT_NEAR(c.evaluate(2.0), 1.5 * 0.8, 1e-12);
    EXPECT_NEAR(c.evaluate(9.0), 1.5 * 0.8, 1e-12);
    EXPECT_NEAR(c.evaluate(-0.25), -2.0 * 0.8, 1e-12);
    // Smooth: no step anywhere, and flat at the extremum.
    double prev = 0;
    // The mean climb to the peak is 1.6 / 0.25 = 6.4, or 0.0064 per step of 0.001, so the bound of
    // 0.02 leaves room for a curve but catches a jump.
    for (double s = 0.001; s < 3.0; s += 0.001) {
        double v = c.evaluate(s);
        EXPECT_LT(std::abs(v - prev), 0.02) << s;
        prev = v;
    }
    // A straight climb of 6.4 would change by 0.00128 over this gap of 0.0002, far above the
    // tolerance.
    EXPECT_NEAR(c.evaluate(0.2499), c.evaluate(0.2501), 1e-6);
}

}  // namespace physics_test
