#pragma once
// The car's engine: engine speed, clutch, rev limiter, nitrous, turbo, fuel and engine heat,
// run from the controller's physics step on its tuning and state.

namespace vehicle {
class CarController;

class CarEngine {
public:
    /// Speed (km/h), steering lock, sleep flag, engine speed and reverse permission.
    void update(CarController& car);
    /// Idle throttle, automatic minimum gas and the clutch.
    void clutch(CarController& car);
    void revLimiter(CarController& car);
    void nitrous(CarController& car);
    void turbo(CarController& car);
    void burnFuel(CarController& car);
    void heat(CarController& car);
};

}  // namespace vehicle
