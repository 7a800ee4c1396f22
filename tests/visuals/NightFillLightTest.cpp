// The light that keeps the player's car readable at night: there in a night level only,
// above and behind whichever car the player drives.

#include "vehicle/VehicleFixture.h"
#include "kit/RunState.h"
#include "platform/window.h"
#include "vehicle/VehicleSceneManager.h"
#include "visuals/NightFillLight.h"

namespace visuals {
using namespace engine;

namespace {

class NightFill : public vehicle::VehicleTest {
protected:
    // Builds the road, the run state and the light. The lighting is set before the NightFillLight
    // is added, so no frame runs with another value.
    NightFillLight& scene(kit::RunState::Lighting lighting) {
        Window::startHeadlessDrawing(64, 64);
        flatRoad();
        createObject("Flow").addComponent<kit::RunState>()->lighting = lighting;
        return *createObject("Environment").addComponent<NightFillLight>();
    }
};

TEST_F(NightFill, AtNightItFollowsThePlayersCar) {
    NightFillLight& fill = scene(kit::RunState::Lighting::Night);
    vehicle::CarParts parts = makeCar();
    // The light follows the car holding the player role, so the role is given before the first
    // frame.
    vehicle::VehicleSceneManager::instance()->setPlayer(parts.car);
    steps(2);
    const Light* light = fill.light();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->renderMode, LightRenderMode::ForceVertex) << "it takes no per-pixel light from the lamps";
    EXPECT_GT(light->intensity, 0);
    // The quarter turn matters as much as the move: an offset added along the world's axes would
    // put a light meant for behind the car at its side.
    parts.object().transform().setPositionAndRotation({5, 0.6, 40}, Quat::euler(0, 90, 0));
    steps(1);
    const Vec3 expected = parts.object().transform().transformPoint(fill.offset);
    EXPECT_LT(distance(light->transform().position(), expected), 0.2);

    // The same light pointer is read through both changes of level, so the light must be switched
    // off and on, not destroyed and made again.
    Quality::setLevel(0);
    steps(2);
    EXPECT_FALSE(light->enabled()) << "the lowest quality level goes without";
    Quality::setLevel(1);
    steps(2);
    EXPECT_TRUE(light->enabled());
}

TEST_F(NightFill, OtherLightingsHaveNone) {
    for (auto lighting : {kit::RunState::Lighting::Day, kit::RunState::Lighting::Rainy, kit::RunState::Lighting::Snowy}) {
        // Each lighting starts from an empty world, or the run state and road of the pass before
        // would still be there. References from that pass must not be used after this.
        engine.clearWorld();
        NightFillLight& fill = scene(lighting);
        steps(2);
        EXPECT_EQ(fill.light(), nullptr);
        EXPECT_FALSE(fill.enabled());
    }
}

}  // namespace
}  // namespace visuals
