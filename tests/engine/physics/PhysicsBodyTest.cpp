/*
 * Checks how a rigid body answers gravity, drag, forces, frozen axes, teleports and switches
 * between kinematic and dynamic. The tests build their scene in the fixture's engine, set fields
 * or velocities, run fixed steps and then read the pose or velocity back, so a step has to come
 * between a change and its check. Several expected values use a literal 0.02 s step and hold only
 * while the fixed step has that length. Boxes placed at y = 100 have nothing below them, which
 * leaves the tested effect alone.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {

using BodyTest = PhysicsFixture;

// The ground's top face is at y = -0.5 + 0.5 = 0, so a one-metre box rests with its centre at 0.5.
// The 0.02 m tolerance leaves room for the solver's contact slack.
TEST_F(BodyTest, FallingBoxComesToRestOnStaticBox) {
    staticBox("Ground", {0, -0.5, 0}, {20, 1, 20});
    PhysicsBody& box = bodyBox("Box", {0, 3, 0}, {1, 1, 1}, 10.0);
    seconds(3.0);
    EXPECT_NEAR(box.transform().position().y, 0.5, 0.02);
    EXPECT_LT(box.velocity().length(), 0.05);
    EXPECT_NEAR(box.transform().position().x, 0.0, 1e-3);
}

// The expected law is v / (1 + drag * dt) applied once a step. With drag 1 and dt 0.02, ten steps
// take 10 m/s to 10 / 1.02^10, about 8.20; angular drag 4 takes 2 rad/s to 2 / 1.08^10, about
// 0.93. An exponential decay or a 1 - drag * dt factor would miss the tolerances.
TEST_F(BodyTest, DragLawDividesVelocityOncePerStep) {
    struct Case {
        double drag, angularDrag;
    } cases[] = {{0.0, 0.0}, {1.0, 4.0}, {5.0, 0.5}};
    for (const Case& c : cases) {
        PhysicsBody& b = bodyBox("Drifter", {0, 100, 0}, {1, 1, 1});
        b.useGravity = false;
        b.drag = c.drag;
        b.angularDrag = c.angularDrag;
        b.setVelocity({10, 0, 0});
        b.setAngularVelocity({0, 2, 0});
        steps(10);
        const double dt = Time::fixedDeltaTime();
        EXPECT_NEAR(b.velocity().x, 10.0 * std::pow(1.0 / (1.0 + c.drag * dt), 10), 1e-9) << c.drag;
        EXPECT_NEAR(b.angularVelocity().y, 2.0 * std::pow(1.0 / (1.0 + c.angularDrag * dt), 10), 1e-6)
            << c.angularDrag;
        // The next case spawns its box at the same spot, so this one must go first or the two
        // would overlap and push each other. The reference b must not be used after this.
        destroy(&b.object());
        steps(1);
    }
}

TEST_F(BodyTest, ForceModesChangeVelocityByMassAsDocumented) {
    struct Case {
        ForceMode mode;
        // With 10 along x and 2 kg: Force gives 0.1, Acceleration 0.2, Impulse 5 and
        // VelocityChange 10 m/s. Only the first two scale with the step length, and only Force and
        // Impulse divide by the mass.
        double expected;  // m/s after one step of a 2 kg body given 10 along x
    } cases[] = {{ForceMode::Force, 10.0 / 2.0 * 0.02},
                 {ForceMode::Acceleration, 10.0 * 0.02},
                 {ForceMode::Impulse, 10.0 / 2.0},
                 {ForceMode::VelocityChange, 10.0}};
    for (const Case& c : cases) {
        PhysicsBody& b = bodyBox("Pushed", {0, 100, 0}, {1, 1, 1}, 2.0);
        b.useGravity = false;
        steps(1);
        b.addForce({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-9) << static_cast<int>(c.mode);
        destroy(&b.object());
        steps(1);
    }
}

TEST_F(BodyTest, ForceAtAnOffsetPointAlsoTurnsTheBody) {
    PhysicsBody& b = bodyBox("Lever", {0, 100, 0}, {2, 0.2, 0.2}, 1.0);
    b.useGravity = false;
    b.angularDrag = 0;
    steps(1);
    // The torque is the offset crossed with the impulse: (1, 0, 0) x (0, 0, 1) = (0, -1, 0). The
    // linear part is unaffected by the offset, so 1 kg still gains exactly 1 m/s along z.
    b.addForceAtPosition({0, 0, 1}, b.worldCenterOfMass() + Vec3{1, 0, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(b.velocity().z, 1.0, 1e-9);
    // A push at +x towards +z turns the bar about -y.
    EXPECT_LT(b.angularVelocity().y, -0.1);
}

TEST_F(BodyTest, MovingTheTransformMovesTheBodyAndKeepsItsVelocity) {
    PhysicsBody& b = bodyBox("Teleported", {0, 100, 0}, {1, 1, 1});
    b.useGravity = false;
    b.setVelocity({0, 0, 5});
    steps(2);
    // The first two steps had carried the body to z = 0.2. Setting the position replaces that, so
    // after one more step z is 5 * 0.02 = 0.1 and not 0.3.
    b.transform().setPosition({50, 10, 0});
    steps(1);
    EXPECT_NEAR(b.transform().position().x, 50.0, 1e-9);
    EXPECT_NEAR(b.transform().position().z, 5.0 * 0.02, 1e-9);
    EXPECT_NEAR(b.velocity().z, 5.0, 1e-9);
    RaycastHit hit;
    // The ray goes down at z = 0.1, through the body's new centre, which shows that queries find
    // the collider at the new place and not just that the transform reads back correctly.
    EXPECT_TRUE(Physics::raycast({50, 20, 0.1}, {0, -1, 0}, hit, 30.0));
    EXPECT_EQ(hit.body, &b);
}

TEST_F(BodyTest, FrozenAxesNeitherMoveNorTurn) {
    staticBox("Ramp", {0, -0.5, 0}, {20, 1, 20}).transform().setEulerAngles({0, 0, 20});
    PhysicsBody& b = bodyBox("Sled", {0, 2, 0}, {1, 1, 1});
    // The flags combine as bits. Y stays free, so the box still drops onto the tilted ramp, where
    // an unconstrained one would slide or tip.
    b.constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    seconds(2.0);
    EXPECT_NEAR(b.transform().position().x, 0.0, 1e-9);
    EXPECT_NEAR(b.transform().position().z, 0.0, 1e-9);
    EXPECT_LT(angleBetween(b.transform().rotation(), Quat{}), 1e-6);
}

TEST_F(BodyTest, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
    staticBox("Ground", {0, -0.5, 0}, {40, 1, 40});
    PhysicsBody& wall = bodyBox("Wall", {0, 1, 0}, {1, 2, 4}, 100.0);
    wall.isKinematic = true;
    PhysicsBody& box = bodyBox("Box", {1.6, 0.5, 0}, {1, 1, 1}, 1.0);
    steps(5);
    EXPECT_NEAR(wall.transform().position().y, 1.0, 1e-9);
    for (int i = 0; i < 50; ++i) {
        // The wall's front face starts at x = 0.5 and the box's near face at 1.1. Fifty moves of
        // 0.05 m bring that face to 3.0, closing the 0.6 m gap after 12 steps and pushing the box
        // for the rest.
        wall.transform().translate({0.05, 0, 0}, Space::World);
        steps(1);
    }
    EXPECT_NEAR(wall.transform().position().x, 2.5, 1e-9);
    EXPECT_GT(box.transform().position().x, 2.9);  // pushed ahead of the wall

    // Back to dynamic: it falls and lands; kinematic again: it stays where code puts it.
    wall.isKinematic = false;
    // x = -10 is still above the 40 m ground and clear of the pushed box. The wall is 2 m tall, so
    // it lands with its centre at y = 1.
    wall.transform().setPosition({-10, 5, 0});
    seconds(2.0);
    EXPECT_NEAR(wall.transform().position().y, 1.0, 0.03);
    wall.isKinematic = true;
    wall.transform().setPosition({-10, 8, 0});
    seconds(1.0);
    EXPECT_NEAR(wall.transform().position().y, 8.0, 1e-9);
}

TEST_F(BodyTest, SleepingBodyWakesWhenGivenVelocity) {
    staticBox("Ground", {0, -0.5, 0}, {20, 1, 20});
    PhysicsBody& box = bodyBox("Box", {0, 0.5, 0}, {1, 1, 1});
    // Four seconds of lying still lets the body fall asleep; the assertion below makes sure the
    // wake-up is really tested.
    seconds(4.0);
    EXPECT_TRUE(box.isSleeping());
    box.setVelocity({0, 3, 0});
    steps(1);
    EXPECT_FALSE(box.isSleeping());
    EXPECT_GT(box.transform().position().y, 0.5);
}

TEST_F(BodyTest, CentreOfMassDefaultsToTheCollidersAndCanBeSet) {
    SceneObject& car = createObject("Car");
    car.transform().setPosition({0, 100, 0});
    auto* body = car.addComponent<PhysicsBody>();
    body->useGravity = false;
    SceneObject& part = createObject("Part", &car);
    part.transform().setLocalPosition({0, 0, 2});
    part.addComponent<BoxCollider>();
    steps(1);
    // The car has no collider of its own, so the default centre comes from the child's box, 2 m
    // ahead in the body's local space.
    EXPECT_NEAR(body->centerOfMass().z, 2.0, 1e-9);
    body->setCenterOfMass({0, -0.5, 0});
    steps(1);
    EXPECT_NEAR(body->worldCenterOfMass().y, 99.5, 1e-9);
    // A push through the new centre does not turn the body.
    body->addForceAtPosition({10, 0, 0}, body->worldCenterOfMass(), ForceMode::Impulse);
    steps(1);
    EXPECT_LT(body->angularVelocity().length(), 1e-9);
    // Resetting drops the centre set by hand and returns to the one worked out from the colliders,
    // z = 2.
    body->resetCenterOfMass();
    steps(1);
    EXPECT_NEAR(body->centerOfMass().z, 2.0, 1e-9);
}

}  // namespace physics_test
