/*
 * Turns the player's car values into needle angles each frame and shows only the gauges that car
 * has a system for. The car is looked up anew every frame, so a change of player car needs no
 * notice here. Without settings or a suitable car the gauges keep their last state.
 */
#include "vehicle/VMX_DashboardInputs.h"

#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_Settings.h"

using namespace engine;

namespace {

void showOnly(SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}

/// Keeps the angle and turns the needle clockwise by it (screen y is up, so minus).
void turn(SceneObject* needle, double angle, double& stored) {
    if (!needle) return;
    // Reached only with a needle present; the stored angle of a missing one keeps its old value.
    // Only z is replaced below, so a tilted panel keeps its x and y.
    stored = angle;
    Transform& t = needle->transform();
    const Vec3 e = t.eulerAngles();
    t.setEulerAngles({e.x, e.y, -angle});
}

}  // namespace

void VMX_DashboardInputs::describe(Fields& f) {
    f("RPMNeedle", RPMNeedle);
    f("KMHNeedle", KMHNeedle);
    f("turboGauge", turboGauge);
    f("turboNeedle", turboNeedle);
    f("NOSGauge", NOSGauge);
    f("NoSNeedle", NoSNeedle);
    f("heatGauge", heatGauge);
    f("heatNeedle", heatNeedle);
    f("fuelGauge", fuelGauge);
    f("fuelNeedle", fuelNeedle);
    f("RPMNeedleRotation", RPMNeedleRotation);
    f("KMHNeedleRotation", KMHNeedleRotation);
    f("BoostNeedleRotation", BoostNeedleRotation);
    f("NoSNeedleRotation", NoSNeedleRotation);
    f("heatNeedleRotation", heatNeedleRotation);
    f("fuelNeedleRotation", fuelNeedleRotation);
}

void VMX_DashboardInputs::onFrame() {
    if (!VMXSettingsInstance) VMXSettingsInstance = VMX_Settings::Instance();
    const VMX_Settings* settings = VMXSettingsInstance;
    if (!settings) return;
    if (settings->uiType == VMX_Settings::UIType::None) {
        // With no UI chosen, both the object and this component go off, so this method does not
        // run again to bring them back.
        object().setActive(false);
        setEnabled(false);
        return;
    }
    const VMX_CarControllerV3* car = VMX_SceneManager::Instance()->activePlayerVehicle.get();
    // Gauges follow only the car the player drives, never one an AI driver owns.
    if (!car || !car->canControl || car->externalController) return;

    showOnly(NOSGauge.get(), car->useNOS);
    showOnly(turboGauge.get(), car->useTurbo);
    showOnly(heatGauge.get(), car->useEngineHeat);
    showOnly(fuelGauge.get(), car->useFuelConsumption);

    // The speed needle moves one degree per unit shown: 100 km/h or 100 mph is 100 degrees.
    const double dial = settings->units == VMX_Settings::Units::MPH ? car->speed * kMphPerKmh : car->speed;
    turn(RPMNeedle.get(), car->engineRPM / kRpmPerDegree, RPMNeedleRotation);
    turn(KMHNeedle.get(), dial, KMHNeedleRotation);
    // Full scale is 30 here, 100 for nitrous and 110 for heat: a boost of 15 turns the needle by
    // half of kSweep. Larger values are not clamped.
    turn(turboNeedle.get(), car->turboBoost / 30 * kSweep, BoostNeedleRotation);
    turn(NoSNeedle.get(), car->NoS / 100 * kSweep, NoSNeedleRotation);
    turn(heatNeedle.get(), car->engineHeat / 110 * kSweep, heatNeedleRotation);
    // An empty tank size would turn the needle by NaN and poison its transform.
    if (car->fuelTankCapacity > 0)
        turn(fuelNeedle.get(), car->fuelTank / car->fuelTankCapacity * kSweep, fuelNeedleRotation);
}
