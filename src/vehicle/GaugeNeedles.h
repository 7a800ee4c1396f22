#pragma once
// Gauge needles for the player car: engine speed, road speed, turbo, nitrous, engine heat
// and fuel. Each needle and gauge is optional scene data; a gauge whose system the car
// lacks is hidden.

#include "platform/engine.h"

namespace vehicle {
class VehicleSettings;

class GaugeNeedles : public engine::Component {
public:
    const VehicleSettings* settingsInstance = nullptr;

    engine::Ref<engine::SceneObject> rpmNeedle;
    engine::Ref<engine::SceneObject> kmhNeedle;
    engine::Ref<engine::SceneObject> turboGauge;
    engine::Ref<engine::SceneObject> turboNeedle;
    engine::Ref<engine::SceneObject> nitrousGauge;
    engine::Ref<engine::SceneObject> nitrousNeedle;
    engine::Ref<engine::SceneObject> heatGauge;
    engine::Ref<engine::SceneObject> heatNeedle;
    engine::Ref<engine::SceneObject> fuelGauge;
    engine::Ref<engine::SceneObject> fuelNeedle;

    // The last needle angles, degrees clockwise from each needle's zero.
    double rpmNeedleRotation = 0;
    double kmhNeedleRotation = 0;
    double boostNeedleRotation = 0;
    double nitrousNeedleRotation = 0;
    double heatNeedleRotation = 0;
    double fuelNeedleRotation = 0;

    /// Full sweep of the turbo, nitrous, heat and fuel needles, degrees.
    static constexpr double kSweep = 270;
    /// Engine speed per degree of the rev needle, rpm.
    static constexpr double kRpmPerDegree = 50;
    static constexpr double kMphPerKmh = 0.62;

    void describe(engine::Fields& f) override;
    void onFrame() override;
};

}  // namespace vehicle
