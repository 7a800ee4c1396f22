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

    engine::Ref<engine::SceneObject> RPMNeedle;
    engine::Ref<engine::SceneObject> KMHNeedle;
    engine::Ref<engine::SceneObject> turboGauge;
    engine::Ref<engine::SceneObject> turboNeedle;
    engine::Ref<engine::SceneObject> NOSGauge;
    engine::Ref<engine::SceneObject> NoSNeedle;
    engine::Ref<engine::SceneObject> heatGauge;
    engine::Ref<engine::SceneObject> heatNeedle;
    engine::Ref<engine::SceneObject> fuelGauge;
    engine::Ref<engine::SceneObject> fuelNeedle;

    // The last needle angles, degrees clockwise from each needle's zero.
    double RPMNeedleRotation = 0;
    double KMHNeedleRotation = 0;
    double BoostNeedleRotation = 0;
    double NoSNeedleRotation = 0;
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
