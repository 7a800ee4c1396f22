#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {

namespace {
// A pile of boxes and a ball with a spring-jointed passenger, run for two seconds; the
// poses at the end, bit for bit.
std::vector<double> runPile() {
    Engine engine;
    SceneObject& ground = createObject("Ground");
    ground.transform().setPosition({0, -0.5, 0});
    ground.addComponent<BoxCollider>()->size = {30, 1, 30};
    std::vector<PhysicsBody*> bodies;
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = createObject("Box");
        o.transform().setPositionAndRotation({0.3 * (i % 3), 0.6 + 1.1 * i, 0.2 * (i % 2)},
                                             Quat::euler(0, 17.0 * i, 3.0 * i));
        auto* b = o.addComponent<PhysicsBody>();
        b->mass = 1.0 + i;
        o.addComponent<BoxCollider>();
        bodies.push_back(b);
    }
    SceneObject& ball = createObject("Ball");
    ball.transform().setPosition({5, 3, 0});
    auto* ballBody = ball.addComponent<PhysicsBody>();
    ball.addComponent<SphereCollider>();
    ballBody->setVelocity({-6, 0, 0});
    bodies.push_back(ballBody);
    for (int i = 0; i < 100; ++i) engine.runFrame(Time::fixedDeltaTime());
    std::vector<double> out;
    for (PhysicsBody* b : bodies) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}
}  // namespace

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveBitwiseEqualPoses) {
    std::vector<double> a = runPile();
    std::vector<double> b = runPile();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
    // The pile did fall over: the run is not trivially still.
    EXPECT_LT(a[7 * 11 + 1], 11.0);
}

using JointTest = PhysicsFixture;

TEST_F(JointTest, SpringJointHoldsABodyWithinItsLimitsAndSwaysBack) {
    PhysicsBody& car = bodyBox("Car", {0, 5, 0}, {2, 1, 4}, 1500.0);
    car.isKinematic = true;
    SceneObject& hang = createObject("Chassis", &car.object());
    hang.transform().setLocalPosition({0, 1, 0});
    auto* body = hang.addComponent<PhysicsBody>();
    body->mass = 100;
    hang.addComponent<BoxCollider>()->size = {1.8, 0.5, 3.8};
    auto* joint = hang.addComponent<SpringJoint>();
    joint->connectedBody = &car;
    joint->linearLimit = {0, 0.05, 0};
    joint->angularLimit = {5, 0, 5};
    joint->angularSpring = 20000;
    joint->angularDamper = 500;
    joint->linearSpring = 50000;
    joint->linearDamper = 2000;
    seconds(1.0);
    // Gravity pulls it down, but no further than the linear limit.
    EXPECT_LT(hang.transform().position().y, 6.0);
    EXPECT_GT(hang.transform().position().y, 6.0 - 0.05 - 1e-3);
    // A sideways kick tilts it, within its 5 degree roll limit, and it settles back.
    body->addTorque({0, 0, 60}, ForceMode::Impulse);
    double maxTilt = 0;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        maxTilt = std::max(maxTilt, angleBetween(hang.transform().rotation(), Quat{}));
    }
    EXPECT_GT(maxTilt, 1.0);
    EXPECT_LT(maxTilt, 5.5);
    EXPECT_LT(angleBetween(hang.transform().rotation(), Quat{}), 0.5);
    EXPECT_NEAR(hang.transform().position().x, 0.0, 0.01);
}

}  // namespace physics_test
