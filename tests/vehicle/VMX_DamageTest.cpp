// Contacts: the collision event, the thresholds, dents and their repair.

#include <vector>

#include "VehicleFixture.h"
#include "platform/rendering.h"
#include "vehicle/VMX_MeshDamage.h"
#include "vehicle/VMX_SceneManager.h"

using namespace engine;
using namespace vehicletest;

namespace {

// Checks denting at two levels. The deform and repair functions are run directly on a few vertices
// where the result can be worked out by hand, and whole cars are driven into a wall to see when a
// contact counts. In the driving tests the car settles first, is then given a forward speed, and
// the run continues past the impact before the event count, the repaired flag or the mesh is read.
// Hard contacts clear that flag and soft ones leave it set.
class Damage : public VehicleTest {
protected:
    // The box is centred on the position and 1 m thick, so its near face lies 0.5 m closer: a wall
    // at z 20 is met at 19.5.
    SceneObject& wall(Vec3 position) {
        SceneObject& w = createObject("Wall");
        w.transform().setPosition(position);
        w.addComponent<BoxCollider>()->size = {20, 4, 1};
        return w;
    }
};

// The push is scaled by 1 - distance / radius: at 0.2 m of 0.5 m that is 0.6, so -0.24, and at
// 0.45 m it is 0.1, so -0.04. Randomness is zero to keep these exact.
TEST(MeshDamage, DentsFollowThePushFadeWithDistanceAndStayWithinTheLimit) {
    std::vector<Vec3> original = {{0, 0, 0}, {0.2, 0, 0}, {0.45, 0, 0}, {2, 0, 0}};
    std::vector<Vec3> v = original;
    VMX_MeshDamage::Dent dent;
    dent.push = {0, 0, -0.4};
    dent.radius = 0.5;
    dent.randomize = 0;
    dent.maximumDamage = 0.3;
    const Vec3 contact[] = {{0, 0, 0}};
    EXPECT_TRUE(VMX_MeshDamage::deform(v, original, contact, dent));
    EXPECT_NEAR(v[0].z, -0.3, 1e-12) << "pushed 0.4 m, held at the 0.3 m limit";
    EXPECT_NEAR(v[1].z, -0.4 * 0.6, 1e-12) << "fades with distance from the contact";
    EXPECT_NEAR(v[2].z, -0.4 * 0.1, 1e-12);
    EXPECT_EQ(v[3], original[3]) << "out of reach";

    // Repair moves every vertex part of the way home and reports when all are there.
    int passes = 0;
    while (!VMX_MeshDamage::repair(v, original, 2.0 / 60.0, 0.002) && passes < 1000) ++passes;
    // More than ten passes proves that the repair is gradual; the cap of 1000 only stops the loop
    // from hanging if it never converges.
    EXPECT_GT(passes, 10);
    EXPECT_LT(passes, 1000);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_LT(distance(v[i], original[i]), 0.002);
}

TEST_F(Damage, AHardContactOfThePlayerVehicleRaisesTheEventAndDentsTheBody) {
    flatRoad();
    wall({0, 1, 20});
    CarParts parts = makeCar();
    VMX_CarControllerV3& car = *parts.car;
    // The event concerns the player's car, so the car is made the player before anything can touch
    // it.
    VMX_SceneManager::Instance()->SetPlayer(&car);
    int collisions = 0;
    double impact = 0;
    VMX_CarControllerV3::OnVMXPlayerCollision.subscribe([&](VMX_CarControllerV3* c, const Contact& contact) {
        EXPECT_EQ(c, &car);
        ++collisions;
        impact = contact.relativeVelocity.length();
    });
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 15));
    run(1.5);
    EXPECT_EQ(collisions, 1);
    EXPECT_GE(impact, car.minimumCollisionForce);
    EXPECT_FALSE(car.repaired);
    // The vector is in the car's own axes, where driving forward is positive z, so a frontal hit
    // gives a negative value.
    EXPECT_LT(car.localVector.z, 0) << "pushed back along the car";
}

TEST_F(Damage, ASoftContactIsIgnoredCompletely) {
    flatRoad();
    wall({0, 1, 8});
    CarParts parts = makeCar();
    VMX_CarControllerV3& car = *parts.car;
    car.minimumSpeed = 0;  // no automatic gas: the car just rolls into the wall
    VMX_SceneManager::Instance()->SetPlayer(&car);
    int collisions = 0;
    VMX_CarControllerV3::OnVMXPlayerCollision.subscribe([&](VMX_CarControllerV3*, const Contact&) { ++collisions; });
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 2));
    run(3);
    EXPECT_EQ(collisions, 0);
    EXPECT_TRUE(car.repaired);
}

TEST_F(Damage, ABodyMeshIsDentedOnlyOnItsOwnCarAndRepaired) {
    flatRoad();
    wall({0, 1, 20});
    // Two cars share one body mesh, as two copies of a template do.
    std::shared_ptr<Mesh> shared = Mesh::create();
    // Nine rows of five points span the car's length from -2.1 to 2.1, and one extra point sits at
    // the nose, where the wall strikes.
    std::vector<Vec3> grid;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) grid.push_back({-0.9 + 0.225 * j, 0.5, -2.1 + 0.525 * i});
    grid.push_back({0, 0.6, 2.1});
    shared->setVertices(grid);
    // A copy by value, so it stays as the reference even if the shared mesh were changed later.
    const std::vector<Vec3> undeformed = shared->vertices();

    CarParts parts = makeCar({.bodyMesh = shared});
    VMX_CarControllerV3& car = *parts.car;
    SceneObject& body = *parts.object().findChild("Body");
    ASSERT_EQ(car.deformableMeshFilters.size(), 1u) << "every mesh of the car but the wheels";
    car.damageRadius = 1.0;
    car.damageMultiplier = 5;
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 15));
    run(1.5);
    // Without a registered dent the comparisons below would prove nothing about copying or repair,
    // so the test stops here.
    ASSERT_FALSE(car.repaired);
    Mesh* own = body.getComponent<MeshFilter>()->mesh.get();
    ASSERT_NE(own, shared.get()) << "the car dents a copy of its own";
    EXPECT_EQ(shared->vertices(), undeformed);
    double moved = 0;
    for (size_t i = 0; i < undeformed.size(); ++i) moved = std::max(moved, distance(own->vertices()[i], undeformed[i]));
    EXPECT_GT(moved, 0.01);
    EXPECT_LE(moved, car.maximumDamage + 1e-9);

    // A request flag: the car works on the repair over the following steps and clears the flag
    // itself once the mesh is back.
    car.repairNow = true;
    run(6);
    EXPECT_TRUE(car.repaired);
    EXPECT_FALSE(car.repairNow);
    for (size_t i = 0; i < undeformed.size(); ++i) EXPECT_LT(distance(own->vertices()[i], undeformed[i]), 0.002);
}

}  // namespace
