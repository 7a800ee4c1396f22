#pragma once
// The tyre: how much force a wheel's contact patch passes to the ground in one step,
// and what that does to the wheel's spin. Plain functions on plain data, so the model
// can be read and tested apart from the world.

#include "platform/physics.h"

namespace engine {

struct TyreInput {
    double dt = 0.02;            // s
    double radius = 0.5;         // m
    double inertia = 1.0;        // spin inertia, kg m^2
    double dampingRate = 0.0;    // N m s/rad
    double motorTorque = 0.0;    // N m
    double brakeTorque = 0.0;    // N m
    double load = 0.0;           // suspension force, N
    // Mass the patch moves along each direction: the wheel's share of the body, less
    // what the body's turning about its centre of mass gives way, kg.
    double massLong = 1.0;
    double massLat = 1.0;
    double vLong = 0.0;          // contact patch velocity over the ground along the rolling direction, m/s
    double vLat = 0.0;           // ... and to the wheel's right, m/s
    bool sticking = false;       // standing still: hold on to the anchor
    double stickLong = 0.0;      // contact patch offset from the anchor, m
    double stickLat = 0.0;
    const FrictionCurve* forward = nullptr;
    const FrictionCurve* sideways = nullptr;
};

struct TyreOutput {
    double forceLong = 0.0;      // on the body along the rolling direction, N
    double forceLat = 0.0;       // on the body to the wheel's right, N
    double angularVelocity = 0;  // spin after the step, rad/s
    double forwardSlip = 0.0;
    double sidewaysSlip = 0.0;
    bool stuck = false;          // held by static friction this step
};

/// Ground speed below which slips are measured against 1 m/s and a still tyre sticks, m/s.
inline constexpr double kTyreReferenceSpeed = 1.0;
inline constexpr double kTyreStickSpeed = 0.2;

/// One step of a tyre, given the spin at the start of the step.
TyreOutput solveTyre(const TyreInput& in, double angularVelocity);

/// The force (signed like `slipVelocity`) a tyre passes while the slip velocity it removes
/// keeps to the friction curve at the end of the step: F = curve(s_end) x load with
/// s_end = (slipVelocity - F dt / mass) / referenceSpeed. Implicit, so it never
/// overshoots and stays still at any step length.
double solveSlipForce(double slipVelocity, double mass, double dt, double load, double referenceSpeed,
                      const FrictionCurve& curve, double* slipAtEnd);

}  // namespace engine
