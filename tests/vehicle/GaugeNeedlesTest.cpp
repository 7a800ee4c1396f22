// The gauge needles: the angle each needle takes from the player car's state, the gauges
// that follow the car's systems, and when the gauges leave everything alone.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "app/ComponentRegistry.h"
#include "vehicle/CarController.h"
#include "vehicle/GaugeNeedles.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {

// Drives the dashboard one frame at a time and compares the turn it stores with the turn its
// needle objects show. The setup builds a gauge object with needles and dials as its children,
// plus an inactive car whose state and tuning fields the tests write by hand. The scene manager's
// active player vehicle is the link between the two, so it has to be set before a frame runs. A
// test therefore writes car or settings values, runs a frame, then reads the needles, the dials'
// active flags or the gauge object itself.
class GaugesTest : public ::testing::Test {
protected:
    // The engine member is constructed before this body runs, so the components are registered
    // with an engine already in place and before SetUp adds any of them.
    GaugesTest() { app::registerGameComponents(); }
    engine::Engine engine;
    VehicleSettings settings;
    GaugeNeedles* gauges = nullptr;
    CarController* car = nullptr;

    // Parents the new object to the gauges, so the gauges pointer must already be set; SetUp
    // assigns it before its first call.
    SceneObject& needle(const char* name) { return createObject(name, &gauges->object()); }

    void SetUp() override {
        SceneObject& dash = createObject("Gauges");
        gauges = dash.addComponent<GaugeNeedles>();
        gauges->settingsInstance = &settings;
        gauges->rpmNeedle = &needle("RPM");
        gauges->kmhNeedle = &needle("KMH");
        gauges->turboNeedle = &needle("Turbo");
        gauges->nitrousNeedle = &needle("NoS");
        gauges->heatNeedle = &needle("Heat");
        gauges->fuelNeedle = &needle("Fuel");
        gauges->turboGauge = &needle("TurboGauge");
        gauges->nitrousGauge = &needle("NOSGauge");
        gauges->heatGauge = &needle("HeatGauge");
        gauges->fuelGauge = &needle("FuelGauge");

        // Only its numbers are read: the car is never switched on.
        SceneObject& body = createObject("Playercar1(Clone)");
        body.setActive(false);
        car = body.addComponent<CarController>();
        car->canControl = true;
        VehicleSceneManager::instance()->activePlayerVehicle = car;
    }

    /// The needle's clockwise turn from its zero, degrees.
    static double clockwise(const Ref<SceneObject>& n) { return 360 - n->transform().eulerAngles().z; }
};

// Half of full scale gives 135 degrees, as a linear sweep of 270 would: 15 / 30 * 270, 31 / 62 *
// 270. The rpm and speed needles use plain factors instead: 3500 / 50 = 70, and one degree per
// km/h.
TEST_F(GaugesTest, NeedlesTurnClockwiseByTheirScale) {
    car->state.engineRpm = 3500;
    car->state.speed = 120;
    car->state.turboBoost = 15;
    car->state.nitrous = 50;
    car->state.engineHeat = 55;
    car->state.fuelTank = 31;
    car->tuning.fuelTankCapacity = 62;
    const struct {
        const char* what;
        Ref<SceneObject> needle;
        // A reference, because the table is filled before the frame runs; a copy would still hold
        // the turn from before the update.
        const double& stored;
        double degrees;
    } cases[] = {
        {"rpm / 50", gauges->rpmNeedle, gauges->rpmNeedleRotation, 70},
        {"km/h", gauges->kmhNeedle, gauges->kmhNeedleRotation, 120},
        {"boost of 30", gauges->turboNeedle, gauges->boostNeedleRotation, 135},
        {"nitrous of 100", gauges->nitrousNeedle, gauges->nitrousNeedleRotation, 135},
        {"heat of 110", gauges->heatNeedle, gauges->heatNeedleRotation, 135},
        {"fuel of the tank", gauges->fuelNeedle, gauges->fuelNeedleRotation, 135},
    };
    engine.runFrame();
    for (const auto& c : cases) {
        EXPECT_NEAR(c.stored, c.degrees, 1e-9) << c.what;
        // The transform reports a clockwise turn as a positive angle below 360, so a 70 degree
        // turn reads as 290 and the helper gives back 360 - 290 = 70.
        EXPECT_NEAR(clockwise(c.needle), c.degrees, 1e-6) << c.what;
    }
}

TEST_F(GaugesTest, SpeedNeedleReadsMilesPerHourWhenTheSettingsSaySo) {
    settings.units = VehicleSettings::Units::MPH;
    car->state.speed = 100;
    // Tilt on x and y is set before the frame to prove that the update replaces only z.
    gauges->kmhNeedle->transform().setLocalEulerAngles({10, 20, 0});
    engine.runFrame();
    // The conversion factor is exactly 0.62: 100 km/h gives 62, while a finer factor such as
    // 0.6214 would miss this tolerance.
    EXPECT_NEAR(gauges->kmhNeedleRotation, 62, 1e-9);
    const Vec3 e = gauges->kmhNeedle->transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-6) << "the needle keeps its tilt";
    EXPECT_NEAR(e.y, 20, 1e-6);
    EXPECT_NEAR(e.z, 360 - 62, 1e-6);
}

TEST_F(GaugesTest, GaugesFollowTheCarsSystems) {
    const struct {
        bool nos, turbo, heat, fuel;
    } cases[] = {{true, false, true, false}, {false, true, false, true}, {false, false, false, false}};
    // The second row flips all four flags of the first, so dials are seen going off and coming
    // back on within one run, on the same gauges.
    for (const auto& c : cases) {
        car->tuning.useNitrous = c.nos, car->tuning.useTurbo = c.turbo, car->tuning.useEngineHeat = c.heat, car->tuning.useFuelConsumption = c.fuel;
        engine.runFrame();
        EXPECT_EQ(gauges->nitrousGauge->activeSelf(), c.nos);
        EXPECT_EQ(gauges->turboGauge->activeSelf(), c.turbo);
        EXPECT_EQ(gauges->heatGauge->activeSelf(), c.heat);
        EXPECT_EQ(gauges->fuelGauge->activeSelf(), c.fuel);
    }
}

TEST_F(GaugesTest, LeaveEverythingAloneWithoutACarThePlayerDrives) {
    car->state.speed = 150;
    car->tuning.useNitrous = true;
    const struct {
        const char* what;
        bool canControl, external, present;
    } cases[] = {{"not controllable", false, false, true},
                 {"driven by the AI", true, true, true},
                 {"no player vehicle", true, false, false}};
    // Each row breaks exactly one condition while the other two hold, so no check can hide behind
    // another. All three are rewritten per pass, and a needle that did follow the car would stand
    // at 150.
    for (const auto& c : cases) {
        car->canControl = c.canControl;
        car->externalController = c.external;
        VehicleSceneManager::instance()->activePlayerVehicle = c.present ? car : nullptr;
        engine.runFrame();
        EXPECT_EQ(gauges->kmhNeedleRotation, 0) << c.what;
        EXPECT_EQ(gauges->kmhNeedle->transform().eulerAngles().z, 0) << c.what;
        EXPECT_TRUE(gauges->nitrousGauge->activeSelf()) << c.what;
    }
}

TEST_F(GaugesTest, AnEmptyTankSizeLeavesTheFuelNeedleWhereItIs) {
    car->state.fuelTank = 10;
    // Dividing 10 by a zero capacity would give infinity, and a rotation made from that ends up as
    // NaN, hence the separate NaN check below.
    car->tuning.fuelTankCapacity = 0;
    car->state.speed = 80;
    engine.runFrame();
    EXPECT_EQ(gauges->fuelNeedleRotation, 0);
    EXPECT_FALSE(std::isnan(gauges->fuelNeedle->transform().eulerAngles().z));
    EXPECT_NEAR(gauges->kmhNeedleRotation, 80, 1e-9) << "the other needles still turn";
}

TEST_F(GaugesTest, SwitchOffForGoodWhenTheGameHasNoDashboard) {
    settings.uiType = VehicleSettings::UIType::None;
    car->state.speed = 90;
    engine.runFrame();
    // The object and the component have separate switches and both must be off. The needle still
    // at 0 despite a speed of 90 shows that this happens before any needle turns.
    EXPECT_FALSE(gauges->object().activeSelf());
    EXPECT_FALSE(gauges->enabled());
    EXPECT_EQ(gauges->kmhNeedleRotation, 0);
}

}  // namespace

}  // namespace vehicle
