// The broadphase boxes a ray cast brings up to date: after the refresh every active object's
// box is the one Bullet works out for it from where it is now, and it is staged as set this
// step, however it moved: by code, by the solver, or as a collider moved on its body.

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

using BroadphaseRefreshTest = PhysicsFixture;

namespace {

/// Names of the active objects whose broadphase box or stage is not what Bullet's own pass
/// would leave.
std::vector<std::string> staleBoxes(PhysicsWorld& world) {
    btDiscreteDynamicsWorld& bullet = world.bullet();
    auto& broadphase = static_cast<btDbvtBroadphase&>(*bullet.getBroadphase());
    std::vector<std::string> stale;
    btCollisionObjectArray& objects = bullet.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& o = *objects[i];
        if (!o.isActive()) continue;
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
        if (bullet.getDispatchInfo().m_useContinuous && o.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            !o.isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            o.getCollisionShape()->getAabb(o.getInterpolationWorldTransform(), lo2, hi2);
            lo.setMin(lo2 - threshold);
            hi.setMax(hi2 + threshold);
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
        if (!(proxy->m_aabbMin == lo) || !(proxy->m_aabbMax == hi) || proxy->stage != broadphase.m_stageCurrent) {
            const int ui = o.getUserIndex();
            stale.push_back(ui > 0 ? std::string(world.colliderEntry(static_cast<uint32_t>(ui)).collider->object().name())
                                   : std::string(world.bodyEntry(static_cast<uint32_t>(-ui)).body->object().name()));
        }
    }
    return stale;
}

}  // namespace

TEST_F(BroadphaseRefreshTest, EveryActiveBoxIsUpToDateAfterTheRefreshWhateverMovedIt) {
    staticBox("Road", {0, -0.5, 0}, {20, 1, 200});
    staticBox("Barrier", {9, 0.5, 0}, {0.5, 1, 200});
    SceneObject& sign = staticBox("Sign", {-8, 2, 10}, {1, 2, 0.2});
    // A kinematic truck that code drives along, with a boom that swings on it.
    PhysicsBody& truck = bodyBox("Truck", {-4, 1, 0}, {2, 2, 6});
    truck.isKinematic = true;
    SceneObject& boom = staticBox("Boom", {-4, 2.5, 2}, {0.3, 0.3, 3}, &truck.object());
    // A dynamic car that falls onto the road and settles, with a sensor volume riding on it.
    PhysicsBody& car = bodyBox("Car", {3, 2, 0}, {1.8, 1.2, 4.4}, 1200);
    triggerBox("Sensor", {3, 2, 0}, {3, 1.2, 5}, &car.object());
    steps(1);

    PhysicsWorld& world = *services().physics;
    for (int step = 0; step < 300; ++step) {
        // Each kind of move on its own steps, so every one of them is seen alone and together.
        if (step % 2 == 0) truck.transform().setPosition({-4, 1, 0.1 * step});
        if (step % 3 == 0) boom.transform().setLocalEulerAngles({0, static_cast<double>(step % 40), 0});
        if (step % 5 == 0) sign.transform().setPosition({-8, 2, 10 + 0.5 * step});
        steps(1);
        Physics::raycast({0, 5, 0}, {0, -1, 0}, 10.0);
        const std::vector<std::string> stale = staleBoxes(world);
        ASSERT_TRUE(stale.empty()) << "step " << step << ": " << stale.front() << " has a stale box";
    }
    // The car came to rest: its box stays as it was once it sleeps, as Bullet's own pass leaves it.
    EXPECT_TRUE(car.isSleeping());
}

}  // namespace physics_test
