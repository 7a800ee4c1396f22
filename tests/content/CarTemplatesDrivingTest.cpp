// Every player car as the garage ships it, on a long flat road with the gas held down:
// it reaches its top speed in a time a driver would believe, and never goes past it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine.h"
#include "platform/physics.h"
#include "app/ComponentRegistry.h"
#include "vehicle/CarController.h"

namespace {

struct PlayerCarTemplates : ::testing::TestWithParam<int> {
    PlayerCarTemplates() { app::registerGameComponents(); }
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.fixedFrameTime = 0.02;  // one physics step a frame
        c.sound = false;
        return c;
    }
    engine::Engine engine{config()};
};

}  // namespace

TEST_P(PlayerCarTemplates, ReachItsTopSpeedOnTheFlatAndNoFurther) {
    using namespace engine;
    SceneObject& road = createObject("Road");
    road.setLayer(layerFromName("Road"));
    auto* box = road.addComponent<BoxCollider>();
    box->size = {40, 1, 40000};
    box->center = {0, -0.5, 19000};

    const std::string name = "Playercar" + std::to_string(GetParam());
    SceneObject* car = instantiate(TemplateRef{"templates/" + name}, {0, 0.1, 0}, Quat::identity());
    ASSERT_NE(car, nullptr);
    auto* controller = car->getComponent<vehicle::CarController>();
    auto* body = car->getComponent<PhysicsBody>();
    ASSERT_TRUE(controller && body);
    controller->canControl = false;  // the test drives, not the keyboard
    const double top = controller->tuning.maxSpeed;

    double reachedAt = -1, peak = 0;
    for (int i = 0; i < 60 * 50 && (reachedAt < 0 || i * 0.02 < reachedAt + 5); ++i) {
        controller->gasInput = 1;
        engine.runFrame();
        const double kmh = body->velocity().length() * 3.6;
        peak = std::max(peak, kmh);
        if (reachedAt < 0 && kmh >= top * 0.97) reachedAt = i * 0.02;
    }
    EXPECT_GT(reachedAt, 4.0) << name << " is a car, not a rocket";
    EXPECT_GT(reachedAt, 0.0) << name << " never got near " << top << " km/h: peak " << peak;
    EXPECT_LT(reachedAt, 45.0) << name;
    EXPECT_LE(peak, top + 3) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryPlayerCar, PlayerCarTemplates, ::testing::Range(1, 14),
                         [](const auto& info) { return "Playercar" + std::to_string(info.param); });
