// The test track as it ships: the arrow keys press the on-screen controls, and those
// drive the car, with no level around it to start the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace {

// Scripted key presses go in at one end and the car's speed, position and sparks are read at the
// other, so the whole chain from keyboard to physics is exercised. Each test loads the track, lets
// it run for 60 frames, and then takes the car from the scene manager. hold() covers one key at a
// time; the barrier test presses two together by hand.
struct TestTrack : ::testing::Test {
    TestTrack() { app::registerGameComponents(); }
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.sound = false;
        return c;
    }
    engine::Engine engine{config()};
    // Seconds become frames at 60 a second, cut to a whole number: 0.6 gives 36. The extra frame
    // after the release lets the game see the key up before the test goes on.
    void hold(engine::Key key, double seconds) {
        engine::ScriptedInput::keyDown(key);
        engine.runFrames(static_cast<int>(seconds * 60));
        engine::ScriptedInput::keyUp(key);
        engine.runFrame();
    }
};

}  // namespace

TEST_F(TestTrack, ArrowKeysDriveTheCarThroughTheOnScreenControls) {
    using namespace engine;
    ASSERT_TRUE(engine.loadSceneFile("scenes/test_track"));
    engine.runFrames(60);
    vehicle::VehicleSceneManager* manager = vehicle::VehicleSceneManager::instance();
    ASSERT_NE(manager, nullptr);
    vehicle::CarController* car = manager->activePlayerVehicle.get();
    ASSERT_NE(car, nullptr) << "the track's car is the player's";
    auto* body = car->object().getComponent<PhysicsBody>();
    ASSERT_NE(body, nullptr);

    const double startZ = car->transform().position().z;
    hold(Key::UpArrow, 8);
    EXPECT_GT(car->state.speed, 80.0) << "eight seconds of gas";
    EXPECT_GT(car->transform().position().z - startZ, 100.0);

    const double x = car->transform().position().x;
    // The 30 frames that follow let the car drift on to the left before its position is compared.
    hold(Key::LeftArrow, 0.6);
    engine.runFrames(30);
    EXPECT_LT(car->transform().position().x, x - 0.5) << "left steers towards -x";

    const double before = car->state.speed;
    hold(Key::DownArrow, 2);
    EXPECT_LT(car->state.speed, before - 30) << "the brake slows the car";
}

TEST_F(TestTrack, ScrapingTheBarrierThrowsSparks) {
    using namespace engine;
    ASSERT_TRUE(engine.loadSceneFile("scenes/test_track"));
    engine.runFrames(60);
    vehicle::CarController* car = vehicle::VehicleSceneManager::instance()->activePlayerVehicle.get();
    ASSERT_NE(car, nullptr);
    std::vector<ParticleSystem*> sparks;
    car->object().getComponentsInChildren<ParticleSystem>(sparks, true);
    // Other particle systems on the car must not count, or they could pass for sparks.
    std::erase_if(sparks, [](ParticleSystem* p) { return p->object().name() != "ContactSparks(Clone)"; });
    ASSERT_FALSE(sparks.empty()) << "the car keeps idle spark bursts from the shipped settings";

    hold(Key::UpArrow, 5);
    // The peak over the whole drive is kept, because a burst may have died away by the last frame.
    int most = 0;
    // Gas stays on while steering, so the car keeps pushing along the barrier.
    ScriptedInput::keyDown(Key::LeftArrow);
    ScriptedInput::keyDown(Key::UpArrow);
    for (int frame = 0; frame < 60 * 4; ++frame) {
        engine.runFrame();
        for (ParticleSystem* p : sparks) most = std::max(most, p->particleCount());
    }
    ScriptedInput::keyUp(Key::LeftArrow);
    ScriptedInput::keyUp(Key::UpArrow);
    EXPECT_GT(most, 0) << "a car driven into the barrier sparks where it touches";
}
