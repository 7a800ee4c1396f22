/*
 * Checks raycasts and collider bounds against scenes whose distances can be worked out by hand.
 * Colliders are placed, a step brings them into the physics world, and rays then read back the
 * nearest hit, its collider and the body that owns it. The later tests change the hierarchy, the
 * pose or the active state and look at which of these changes show at once and which are read
 * after a further step.
 */
#include "PhysicsFixture.h"

namespace physics_test {

using RaycastTest = PhysicsFixture;

TEST_F(RaycastTest, NearestHitHonoursMasksTriggersAndLength) {
    SceneObject& road = staticBox("Road", {0, -0.5, 0}, {10, 1, 100});
    road.setLayer(9);
    BoxCollider& volume = triggerBox("Volume", {3, 0.5, 0}, {1, 1, 1});
    volume.object().setLayer(8);
    PhysicsBody& car = bodyBox("Car", {6, 0.5, 0}, {1, 1, 1});
    car.object().setLayer(8);
    car.isKinematic = true;
    steps(1);

    // The ray runs along x at y = 0.5. It meets the volume's face at 3 - 0.5 = 2.5 and the car's
    // at 6 - 0.5 = 5.5, and passes above the road, whose top is at y = 0; that is why the mask for
    // layer 9 alone finds nothing.
    const Vec3 origin{0, 0.5, 0};
    struct Case {
        const char* what;
        LayerMask mask;
        bool triggers;
        double length;
        const char* expected;  // nullptr: no hit
        double distance;
    } cases[] = {
        {"trigger seen by default", kAllLayers, true, 20, "Volume", 2.5},
        {"trigger skipped", kAllLayers, false, 20, "Car", 5.5},
        {"too short", kAllLayers, true, 2.0, nullptr, 0},
        {"other layer only", layerBit(9), true, 20, nullptr, 0},
        {"traffic layer", layerBit(8), false, 20, "Car", 5.5},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::raycast(origin, {1, 0, 0}, hit, c.length, c.mask, c.triggers);
        EXPECT_EQ(got, c.expected != nullptr) << c.what;
        // The overload without a hit must agree, and a direction of length 2 must not stretch the
        // range. In the "too short" case an unnormalised ray would reach 4 m and wrongly find the
        // volume at 2.5.
        EXPECT_EQ(Physics::raycast(origin, {2, 0, 0}, c.length, c.mask, c.triggers), got) << c.what;
        // A miss leaves nothing to compare, and a null expected name must not reach the name
        // check.
        if (!got || !c.expected) continue;
        EXPECT_EQ(hit.object()->name(), c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-6) << c.what;
        EXPECT_NEAR(hit.normal.x, -1.0, 1e-6) << c.what;
        EXPECT_NEAR(hit.point.x, c.distance, 1e-6) << c.what;
    }
    RaycastHit down;
    ASSERT_TRUE(Physics::raycast({0, 5, 20}, {0, -1, 0}, down, 10.0));
    EXPECT_EQ(down.collider->object().name(), "Road");
    // A collider with no body above it reports a null body, so callers must test hit.body before
    // using it.
    EXPECT_EQ(down.body, nullptr);
    EXPECT_NEAR(down.point.y, 0.0, 1e-6);
}

TEST_F(RaycastTest, ChildCollidersOfABodyReportTheirOwnLayerAndTheBody) {
    SceneObject& car = createObject("Car");
    auto* body = car.addComponent<PhysicsBody>();
    body->isKinematic = true;
    SceneObject& cabin = createObject("Cabin", &car);
    cabin.transform().setLocalPosition({0, 1, 0});
    cabin.addComponent<BoxCollider>();
    cabin.setLayer(10);
    SceneObject& bumper = createObject("Bumper", &car);
    bumper.transform().setLocalPosition({0, 0, 0});
    bumper.addComponent<BoxCollider>();
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, -10}, {0, 0, 1}, hit, 20.0));
    EXPECT_EQ(hit.object(), &cabin);
    EXPECT_EQ(hit.body, body);
    EXPECT_NEAR(hit.distance, 9.5, 1e-6);
    // The cabin is on layer 10, so a mask of layer 0 excludes it whatever the layer of its body.
    // The bumper ends at y = 0.5, below the ray at y = 1.
    EXPECT_FALSE(Physics::raycast({0, 1, -10}, {0, 0, 1}, 20.0, layerBit(0)));
    // Re-parenting the cabin away makes it a static collider of its own.
    cabin.setParent(nullptr);
    // Moving the car away shows the cabin has really left it: the cabin keeps its world position
    // and is hit at x = 0 without a body, while the bumper follows to x = 50.
    car.transform().setPosition({50, 0, 0});
    steps(1);
    ASSERT_TRUE(Physics::raycast({0, 1, -10}, {0, 0, 1}, hit, 20.0));
    EXPECT_EQ(hit.body, nullptr);
    ASSERT_TRUE(Physics::raycast({50, 0, -10}, {0, 0, 1}, hit, 20.0));
    EXPECT_EQ(hit.object(), &bumper);
}

// No step is run here, so bounds come straight from the transform. A quarter turn about y swaps
// the x and z half sizes, 1 and 3, and the closest point to x = 100 is then at 1 + 3 = 4.
TEST_F(RaycastTest, BoundsFollowTheTransformAtOnce) {
    BoxCollider& box = triggerBox("Box", {1, 2, 3}, {2, 4, 6});
    Bounds b = box.bounds();
    EXPECT_NEAR(b.min().x, 0.0, 1e-12);
    EXPECT_NEAR(b.max().z, 6.0, 1e-12);
    box.transform().setEulerAngles({0, 90, 0});
    b = box.bounds();
    EXPECT_NEAR(b.extents.x, 3.0, 1e-9);
    EXPECT_NEAR(b.extents.z, 1.0, 1e-9);
    EXPECT_TRUE(b.contains({1, 2, 3}));
    EXPECT_EQ(b.closestPoint({100, 2, 3}).x, b.max().x);
}

}  // namespace physics_test

namespace physics_test {

TEST_F(RaycastTest, AChildColliderSwitchedOffIsGoneForRaysAtOnceAndBackWhenSwitchedOn) {
    // A kinematic body on the root and its box on a child, as traffic cars are built.
    PhysicsBody& car = bodyBox("Car", {6, 0.5, 0}, {1, 1, 1});
    car.isKinematic = true;
    SceneObject& child = createObject("Body", &car.object());
    child.addComponent<BoxCollider>()->size = {1, 1, 4};
    steps(1);
    const Vec3 origin{6, 0.5, -10};
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(origin, {0, 0, 1}, hit, 20));
    // The child's box reaches back to z = -2, 8 m from the origin of the ray; the root's reaches
    // only to -0.5, which gives the 9.5 expected once the child is off.
    EXPECT_NEAR(hit.distance, 8.0, 1e-6) << "the child's 4 m box, not the root's 1 m one";

    child.setActive(false);  // between two steps: the body's shape still holds the child
    ASSERT_TRUE(Physics::raycast(origin, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 9.5, 1e-6);
    // This step lets the physics take in the removal, so switching the child on again tests a real
    // return and not a change undone before it was seen.
    steps(1);
    child.setActive(true);
    steps(1);
    ASSERT_TRUE(Physics::raycast(origin, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 8.0, 1e-6);
}

}  // namespace physics_test
