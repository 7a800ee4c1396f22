// A car's bought speed upgrades in a real level: the same seeded run of level 1, once with
// the stock car and once fully upgraded, the gas key held down. The traffic is taken off
// the road as it is placed, so only the car and the level's own rules (the road keeper,
// the level's scripts, the highway settings) stand between it and its top speed.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ComponentRegistry.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace app {
namespace {

/// The fastest the player car goes in a minute and a half of level 1, km/h.
double topSpeedInLevel1(int speedLevel) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::Prefs::setInt("Playercar1(Clone)SpeedLevel", speedLevel);
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    EXPECT_TRUE(engine.loadScene(1));
    engine::ScriptedInput::keyDown(engine::Key::W);
    double top = 0;
    for (int frame = 0; frame < 90 * 60; ++frame) {
        engine.runFrame();
        if (traffic::TrafficPool* pool = traffic::TrafficPool::instance())
            for (auto& car : pool->pooledCars)
                if (car && car->object().activeSelf()) car->object().setActive(false);
        const vehicle::VehicleSceneManager* manager = vehicle::VehicleSceneManager::existing();
        if (const vehicle::CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr)
            top = std::max(top, car->state.speed);
    }
    EXPECT_GT(engine::Time::timeSinceLevelLoad(), 85) << "the run went on to the end (nothing froze it)";
    return top;
}

}  // namespace

TEST(SpeedUpgradeLevel, AFullyUpgradedCarDrivesFasterInALevelThanTheStockCar) {
    const double stock = topSpeedInLevel1(0);
    const double upgraded = topSpeedInLevel1(5);
    EXPECT_GT(stock, 150) << "km/h, against its own 165";
    EXPECT_LE(stock, 168);
    EXPECT_GT(upgraded, 200) << "km/h: five upgrades take it to 220";
    EXPECT_LE(upgraded, 223);
}

}  // namespace app
