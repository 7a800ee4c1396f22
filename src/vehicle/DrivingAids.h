#pragma once
// The driving aids and body dynamics of the physics step: anti-roll bars, drift values,
// the steer helper, the traction helper and the stability check.

#include "platform/engine.h"

namespace vehicle {
class CarController;

class DrivingAids {
public:
    /// Markers of the velocity and steering directions the steer helper compares, made on
    /// its first step.
    engine::Ref<engine::SceneObject> velocityDirection, steeringDirection;

    void antiRollBars(CarController& car);
    void driftValues(CarController& car);
    void steerHelper(CarController& car);
    void tractionHelper(CarController& car);
    void stabilityCheck(CarController& car);
};

}  // namespace vehicle
