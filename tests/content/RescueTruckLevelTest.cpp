// The rescue truck of the survival drive, in the level as it is shipped: the car driven into
// the truck's loading bay rides inside it while the player drives the truck, and 30 s later
// it is set down on the road, driving again with its health restored.

#include <gtest/gtest.h>

#include "app/ComponentRegistry.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "support/TempPrefs.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

using namespace engine;

namespace {

class RescueTruckLevel : public ::testing::Test {
protected:
    RescueTruckLevel() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    static levelplay::PlayerHandler& player() {
        return *levelplay::LevelFlow::instance()->player.get()->getComponent<levelplay::PlayerHandler>();
    }
    void seconds(double s) { engine.runFrames(static_cast<int64_t>(s * 60 + 0.5)); }
};

TEST_F(RescueTruckLevel, TheCarRidesInTheTruckThenDrivesOnRepaired) {
    ASSERT_TRUE(engine.loadScene(5));
    for (int i = 0; i < 600 && !levelplay::LevelFlow::instance()->run().gameStarted; ++i) engine.runFrame();
    ASSERT_TRUE(levelplay::LevelFlow::instance()->run().gameStarted);

    SceneObject* truck = find("BigTruck02");
    ASSERT_NE(truck, nullptr) << "the level's truck";
    auto* truckCar = truck->getComponent<vehicle::CarController>();
    ASSERT_NE(truckCar, nullptr);
    EXPECT_FALSE(truckCar->canControl) << "nobody drives the truck before the car is loaded";
    SceneObject* point = truck->findChild("InternalPoint");
    ASSERT_NE(point, nullptr);

    // A worn car, set down in the truck's lane 20 m behind it and rolling towards its tail.
    levelplay::PlayerHandler& handler = player();
    SceneObject& car = handler.object();
    Slider* health = find("HealthSlider")->getComponent<Slider>();
    health->setValue(40);
    const Vec3 at = truck->transform().position();
    car.transform().setPositionAndRotation({at.x, at.y, at.z - 20}, Quat::identity());
    handler.rigid->setVelocity({0, 0, 12});
    for (int i = 0; i < 240 && car.parent() != point; ++i) engine.runFrame();
    ASSERT_EQ(car.parent(), point) << "the car never entered the loading bay";
    EXPECT_TRUE(handler.rigid->isKinematic);
    EXPECT_TRUE(truckCar->canControl);
    engine.runFrame();
    EXPECT_EQ(vehicle::VehicleSceneManager::instance()->activePlayerVehicle.get(), truckCar)
        << "the controls drive the truck";

    seconds(29);
    EXPECT_EQ(car.parent(), point) << "still riding";
    seconds(1.5);
    EXPECT_EQ(car.parent(), nullptr) << "set down after 30 s";
    EXPECT_FALSE(handler.rigid->isKinematic);
    EXPECT_TRUE(handler.carController->enabled());
    EXPECT_TRUE(handler.carController->canControl);
    EXPECT_EQ(health->value(), health->maxValue);
    EXPECT_FALSE(truckCar->canControl);
    EXPECT_GT(truck->transform().position().z, car.transform().position().z + 400) << "the truck goes on ahead";
    engine.runFrame();
    EXPECT_EQ(vehicle::VehicleSceneManager::instance()->activePlayerVehicle.get(), handler.carController.get());
    EXPECT_EQ(handler.gameOver, false);
}

}  // namespace
