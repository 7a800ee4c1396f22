/*
 * Turns needles to the values of the car the player is driving, once per frame. Each frame takes
 * the shared settings, then the active player car, matches the optional gauges to the systems that
 * car has, and finally converts each reading to an angle. Settings without a UI switch the whole
 * object off instead. The last angles stay in the needle fields, so a frame that returns early
 * leaves the dials as they were.
 */
#include "vehicle/GaugeNeedles.h"

#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {

void showOnly(SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}

/// Keeps the angle and turns the needle clockwise by it (screen y is up, so minus).
void turn(SceneObject* needle, double angle, double& stored) {
    // Without a needle the stored angle is left unchanged too.
    if (!needle) return;
    stored = angle;
    Transform& t = needle->transform();
    const Vec3 e = t.eulerAngles();
    t.setEulerAngles({e.x, e.y, -angle});
}

}  // namespace

void GaugeNeedles::describe(Fields& f) {
    f("RPMNeedle", rpmNeedle);
    f("KMHNeedle", kmhNeedle);
    f("turboGauge", turboGauge);
    f("turboNeedle", turboNeedle);
    f("NOSGauge", nitrousGauge);
    f("NoSNeedle", nitrousNeedle);
    f("heatGauge", heatGauge);
    f("heatNeedle", heatNeedle);
    f("fuelGauge", fuelGauge);
    f("fuelNeedle", fuelNeedle);
    f("RPMNeedleRotation", rpmNeedleRotation);
    f("KMHNeedleRotation", kmhNeedleRotation);
    f("BoostNeedleRotation", boostNeedleRotation);
    f("NoSNeedleRotation", nitrousNeedleRotation);
    f("heatNeedleRotation", heatNeedleRotation);
    f("fuelNeedleRotation", fuelNeedleRotation);
}

void GaugeNeedles::onFrame() {
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    const VehicleSettings* settings = settingsInstance;
    if (!settings) return;
    // Besides hiding the object this disables the component, so reactivating the object alone does
    // not bring the gauges back.
    if (settings->uiType == VehicleSettings::UIType::None) {
        object().setActive(false);
        setEnabled(false);
        return;
    }
    const CarController* car = VehicleSceneManager::instance()->activePlayerVehicle.get();
    // Gauges follow only the car the player drives, never one an AI driver owns.
    if (!car || !car->canControl || car->externalController) return;

    showOnly(nitrousGauge.get(), car->tuning.useNitrous);
    showOnly(turboGauge.get(), car->tuning.useTurbo);
    showOnly(heatGauge.get(), car->tuning.useEngineHeat);
    showOnly(fuelGauge.get(), car->tuning.useFuelConsumption);

    // The dial shows one degree per unit of speed: 100 km/h turns the needle by 100 degrees, or by
    // 62 when the units are mph.
    const double dial = settings->units == VehicleSettings::Units::MPH ? car->state.speed * kMphPerKmh : car->state.speed;
    turn(rpmNeedle.get(), car->state.engineRpm / kRpmPerDegree, rpmNeedleRotation);
    turn(kmhNeedle.get(), dial, kmhNeedleRotation);
    // A boost of 15 is half of the full 30, so the needle stands at 135 of its 270 degrees.
    turn(turboNeedle.get(), car->state.turboBoost / 30 * kSweep, boostNeedleRotation);
    turn(nitrousNeedle.get(), car->state.nitrous / 100 * kSweep, nitrousNeedleRotation);
    turn(heatNeedle.get(), car->state.engineHeat / 110 * kSweep, heatNeedleRotation);
    // An empty tank size would turn the needle by NaN and poison its transform.
    if (car->tuning.fuelTankCapacity > 0)
        turn(fuelNeedle.get(), car->state.fuelTank / car->tuning.fuelTankCapacity * kSweep, fuelNeedleRotation);
}

}  // namespace vehicle
