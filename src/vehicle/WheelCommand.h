#pragma once
// What the car hands one wheel every physics step, and what the wheel reports back.

namespace vehicle {

struct WheelCommand {
    /// Drive torque, N m, after traction control, clutch, boost, gas, gear curve and direction.
    double motorTorque = 0;
    /// The drive layout drives this wheel; a wheel it does not drive keeps its last torque.
    bool drives = false;
    /// The drive was cut: the car is above its top speed or its engine is off.
    bool driveCut = false;
    /// Brake torque, N m, after the anti-lock brakes and the stability control.
    double brakeTorque = 0;
    /// The brakes act on this wheel this step; the front wheels keep their last torque
    /// while the handbrake is pulled.
    bool brakes = false;
    /// Steering angle, degrees, positive = right; front wheels only.
    double steerAngle = 0;
    bool steers = false;
    /// Factor on the ground's sideways grip: 0.7 on a rear wheel with the handbrake pulled
    /// beyond 0.7, else 1.
    double handbrakeGrip = 1;
    /// Set the tyre's grip from the ground under it (not while the car sleeps).
    bool updateGrip = true;
};

/// Refreshed by the car at the start of its wheel work each physics step.
struct WheelReport {
    /// Ground speed estimate, km/h: rpm x radius / 2.9 x the car's vertical scale.
    double speedKmh = 0;
    /// Suspension compression, 0..1.
    double compression = 0;
};

}  // namespace vehicle
