#pragma once
// What a car's simulation changes every step: engine, gearbox, aids and highway-rule
// state. Plain data, owned by the controller; a template may give starting values (a full
// tank, the steering lock) and a copied car carries it along.

namespace vehicle {

struct CarState {
    // ---- Engine -------------------------------------------------------------------------
    /// |body velocity| x 3.6, km/h, recomputed every physics step.
    double speed = 0;
    /// Engine speed the model aims at this step, rpm, 0..1.1 x maxEngineRpm.
    double rawEngineRpm = 0;
    /// Engine speed shown and heard, rpm: rawEngineRpm smoothed.
    double engineRpm = 0;
    /// Clutch, 0 engaged .. 1 disengaged.
    double clutchInput = 0;
    /// The rev limiter has cut the gas (from maxEngineRpm until 0.95 x maxEngineRpm).
    bool cutGas = false;
    /// Idle throttle the engine opens on its own, 0..1.
    double idleInput = 0;
    /// Automatic gas below the highway minimum speed, 0..1.
    double minGasInput = 0;
    /// Nitrous left, 0..100: used while above 5, regenerates up to 100.
    double nitrous = 100;
    /// Time since nitrous was last used, s; it regenerates after 5 s.
    double nitrousRegenerateTime = 10;
    /// Turbo boost pressure, 0..30 (psi on the gauge).
    double turboBoost = 0;
    /// Fuel left, l; the engine stops when it runs dry.
    double fuelTank = 62;
    /// Engine temperature, degrees C, 15..120.
    double engineHeat = 15;
    /// The body is at rest with no input: the wheels leave their grip alone.
    bool isSleeping = false;

    // ---- Gearbox ------------------------------------------------------------------------
    /// Current gear, 0 = first gear (also while reversing).
    int currentGear = 0;
    /// 1 forward, -1 reverse, 0 neutral.
    int direction = 1;
    /// The automatic gearbox may engage reverse now.
    bool canGoReverseNow = false;
    /// A gear change is under way.
    bool changingGear = false;
    /// Launch progress, 0..1: grows with gas held at 0.1 or more, falls without.
    double launchProgress = 0;
    /// maxSpeed the torque curves were last built for, km/h.
    double gearTablesMaxSpeed = 0;
    /// gearShiftingThreshold the torque curves were last built for, 0..1.
    double gearTablesShiftingThreshold = 0;

    // ---- Steering ------------------------------------------------------------------------
    /// Steering lock now, degrees: from baseSteerAngle at rest towards the tuning's
    /// highSpeedSteerAngle with speed. A template's value is the lock at rest.
    double steerAngle = 20;
    /// The steering lock at rest, degrees: steerAngle when the car was created.
    double baseSteerAngle = 0;

    // ---- Driving aids -------------------------------------------------------------------
    /// This step the anti-lock brakes, traction control or stability control acted.
    bool absActive = false, tcsActive = false, espActive = false;
    bool overSteering = false, underSteering = false;
    /// The rear right tyre slides sideways by more than 0.25.
    bool driftingNow = false;
    /// 0.75 x the rear right tyre's sideways slip above 10 km/h, else 0.
    double driftAngle = 0;
    /// Summed sideways slip of the front and the rear tyres.
    double frontSlip = 0, rearSlip = 0;
    /// Heading the steer helper saw last step, degrees.
    double lastHeading = 0;
    /// Yaw rate x forward direction, degrees/s.
    double velocityAngle = 0;
    /// Angle between the car's forward and its horizontal velocity, degrees.
    double sideslipAngle = 0;
    /// Yaw rate of the body, rad/s.
    double yawRate = 0;

    // ---- Highway rules ----------------------------------------------------------------
    /// Signed heading error, -1..1 (±1 at 20 degrees): negative when turned right of +z.
    double headingError = 0;
    /// The same at ±30 degrees, for steering back onto the road, -1..1.
    double roadAngle = 0;
    /// Time spent slow and overturned, s; at 3 s the car is put back upright.
    double stuckTime = 0;
};

}  // namespace vehicle
