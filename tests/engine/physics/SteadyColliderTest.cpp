// A collider that stood still for a while is not worked out again each step; any change to
// what its shape and pose come from must still reach the physics on the very next step:
// a move, a new parent, a new scale up its chain or a new size, on its own or on a body.

#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace physics_test {

namespace {

/// A one-metre box ("Thing") at the origin, static under a plain holder or riding on a
/// kinematic carrier, and a second holder or carrier two metres up to re-parent it to.
struct SteadyScene {
    SceneObject* holder = nullptr;
    SceneObject* other = nullptr;
    SceneObject* thing = nullptr;
    BoxCollider* box = nullptr;
};

struct SteadyCase {
    const char* name;
    bool onBody;
    std::function<void(SteadyScene&)> change;
    double topAfter;  // world height of the box's top face after the change, m
};

SceneObject& holderAt(const char* name, Vec3 position, bool body) {
    SceneObject& o = createObject(name);
    o.transform().setPosition(position);
    if (body) o.addComponent<PhysicsBody>()->isKinematic = true;
    return o;
}

double topSeen() {
    RaycastHit hit;
    if (!Physics::raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0)) return -1e9;
    return hit.point.y;
}

}  // namespace

struct SteadyColliderTest : PhysicsFixture, ::testing::WithParamInterface<SteadyCase> {};

TEST_P(SteadyColliderTest, AChangeAfterAStillSpellIsSeenOnTheNextStep) {
    const SteadyCase& c = GetParam();
    SteadyScene s;
    s.holder = &holderAt("Holder", {0, 0, 0}, c.onBody);
    s.other = &holderAt("Other", {0, 2, 0}, c.onBody);
    s.thing = &createObject("Thing", s.holder);
    s.box = s.thing->addComponent<BoxCollider>();
    s.box->size = {1, 1, 1};
    for (int i = 0; i < 30; ++i) {
        steps(1);
        ASSERT_NEAR(topSeen(), 0.5, 1e-9) << "step " << i;
    }
    c.change(s);
    steps(1);
    EXPECT_NEAR(topSeen(), c.topAfter, 1e-9);
    // And it stays where it went once still again.
    steps(10);
    EXPECT_NEAR(topSeen(), c.topAfter, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SteadyColliderTest,
    ::testing::Values(
        SteadyCase{"StaticMoved", false, [](SteadyScene& s) { s.thing->transform().setLocalPosition({0, 1, 0}); }, 1.5},
        SteadyCase{"StaticHolderMoved", false, [](SteadyScene& s) { s.holder->transform().setPosition({0, 1, 0}); }, 1.5},
        SteadyCase{"StaticResized", false, [](SteadyScene& s) { s.box->size = {1, 3, 1}; }, 1.5},
        SteadyCase{"StaticHolderRescaled", false, [](SteadyScene& s) { s.holder->transform().setLocalScale({1, 3, 1}); }, 1.5},
        SteadyCase{"StaticReparented", false, [](SteadyScene& s) { s.thing->setParent(s.other, false); }, 2.5},
        SteadyCase{"StaticCentreMoved", false, [](SteadyScene& s) { s.box->center = {0, 1, 0}; }, 1.5},
        SteadyCase{"OnBodyMoved", true, [](SteadyScene& s) { s.thing->transform().setLocalPosition({0, 1, 0}); }, 1.5},
        SteadyCase{"OnBodyResizedAndCentred", true,
                   [](SteadyScene& s) {
                       s.box->size = {1, 3, 1};
                       s.box->center = {0, 1, 0};
                   },
                   2.5},
        SteadyCase{"OnBodyResized", true, [](SteadyScene& s) { s.box->size = {1, 3, 1}; }, 1.5},
        SteadyCase{"OnBodyCarrierRescaled", true, [](SteadyScene& s) { s.holder->transform().setLocalScale({1, 3, 1}); }, 1.5},
        SteadyCase{"OnBodyThingRescaled", true, [](SteadyScene& s) { s.thing->transform().setLocalScale({1, 3, 1}); }, 1.5},
        SteadyCase{"OnBodyTilted", true,
                   [](SteadyScene& s) { s.thing->transform().setLocalRotation(Quat::euler({90, 0, 0})); s.box->size = {1, 1, 3}; }, 1.5},
        SteadyCase{"OnBodyReparented", true, [](SteadyScene& s) { s.thing->setParent(s.other, false); }, 2.5},
        // A scale above the body, reached through a new parent of the body itself.
        SteadyCase{"OnBodyCarrierPutUnderAScaledBase", true,
                   [](SteadyScene& s) {
                       SceneObject& base = createObject("Base");
                       base.transform().setLocalScale({1, 3, 1});
                       s.holder->setParent(&base, false);
                   },
                   1.5}),
    [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

}  // namespace physics_test
