#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cmath>

namespace engine {

double FrictionCurve::evaluate(double slip) const {
    // Origin to extremum: a parabola with its top at the extremum (slope 2 ye / xe at 0).
    // Extremum to asymptote: a smooth step with zero slope at both ends. Flat beyond.
    const double s = std::abs(slip);
    const double xe = std::max(extremumSlip, 1e-6);
    const double xa = std::max(asymptoteSlip, xe);
    double v;
    if (s < xe) {
        double t = s / xe;
        v = extremumValue * t * (2.0 - t);
    } else if (s < xa) {
        double t = (s - xe) / (xa - xe);
        v = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0 - 2.0 * t);
    } else {
        v = asymptoteValue;
    }
    v *= stiffness;
    return slip < 0 ? -v : v;
}

double solveSlipForce(double slipVelocity, double mass, double dt, double load, double referenceSpeed,
                      const FrictionCurve& curve, double* slipAtEnd) {
    const double u = std::abs(slipVelocity);
    const double sign = slipVelocity < 0 ? -1.0 : 1.0;
    if (u <= 1e-12 || load <= 0 || mass <= 0 || dt <= 0) {
        if (slipAtEnd) *slipAtEnd = slipVelocity / referenceSpeed;
        return 0.0;
    }
    auto done = [&](double f) {
        if (slipAtEnd) *slipAtEnd = sign * (u - f * dt / mass) / referenceSpeed;
        return sign * f;
    };
    // Below the extremum the curve is the parabola ye t (2 - t) with t = s / xe, and
    // t = t0 - a F: a quadratic in t with a closed-form root. That covers gripping tyres.
    const double xe = std::max(curve.extremumSlip, 1e-6);
    const double c = curve.extremumValue * curve.stiffness * load;
    const double a = dt / (mass * referenceSpeed * xe);
    const double t0 = u / (referenceSpeed * xe);
    if (c > 0) {
        const double ca = c * a, b = 2.0 * ca + 1.0;
        const double disc = b * b - 4.0 * ca * t0;
        if (disc >= 0) {
            const double t = (b - std::sqrt(disc)) / (2.0 * ca);
            if (t >= 0 && t <= 1.0) return done((t0 - t) / a);
        }
    }
    // Sliding beyond the extremum: g(F) = F - curve(s_end(F)) load rises from below zero
    // at F = 0 to above it where the slip is gone (F = u m / dt); bisect to the root.
    double lo = 0.0, hi = u * mass / dt;
    for (int i = 0; i < 24; ++i) {
        double mid = 0.5 * (lo + hi);
        double sEnd = (u - mid * dt / mass) / referenceSpeed;
        if (mid - curve.evaluate(sEnd) * load < 0) lo = mid;
        else hi = mid;
    }
    return done(0.5 * (lo + hi));
}

namespace {
double peak(const FrictionCurve& c) { return std::max(c.extremumValue, c.asymptoteValue) * c.stiffness; }
}  // namespace

TyreOutput solveTyre(const TyreInput& in, double w) {
    TyreOutput out;
    const double dt = in.dt, r = in.radius, I = std::max(in.inertia, 1e-6);
    const double mLat = std::max(in.massLat, 1.0), m = std::max(in.massLong, 1.0);
    const double brake = std::max(in.brakeTorque, 0.0);
    // Motor torque, then spin damping (implicit, so a large rate cannot reverse the spin).
    w = (w + in.motorTorque * dt / I) / (1.0 + std::max(in.dampingRate, 0.0) * dt / I);
    const double vRef = std::max(std::abs(in.vLong), kTyreReferenceSpeed);
    const double limitLong = peak(*in.forward) * in.load;
    const double limitLat = peak(*in.sideways) * in.load;

    // Sideways: the patch slides against the curve, or sticks while standing.
    double lat;
    if (in.sticking) {
        // Remove the sliding speed and a quarter of the drift from the anchor each step:
        // steady gravity on a slope then leaves zero speed, not a slow creep.
        lat = -mLat * (in.vLat + 0.25 * in.stickLat / dt) / dt;
        out.sidewaysSlip = in.vLat / vRef;
        out.stuck = std::abs(lat) <= limitLat;
        lat = std::clamp(lat, -limitLat, limitLat);
    } else {
        lat = -solveSlipForce(in.vLat, mLat, dt, in.load, vRef, *in.sideways, &out.sidewaysSlip);
    }

    // Forward: first try the wheel held still by its brake.
    double lon = 0;
    bool locked = false;
    if (brake > 0) {
        double slip;
        if (in.sticking) {
            lon = std::clamp(-m * (in.vLong + 0.25 * in.stickLong / dt) / dt, -limitLong, limitLong);
            slip = -in.vLong / vRef;
        } else {
            lon = solveSlipForce(-in.vLong, m, dt, in.load, vRef, *in.forward, &slip);
        }
        // Torque the brake must give to end the step with the wheel still.
        double needed = I * w / dt - lon * r;
        if (std::abs(needed) <= brake) {
            locked = true;
            w = 0;
            out.forwardSlip = slip;
        }
    }
    if (!locked) {
        out.stuck = false;
        // The brake slows the spin without turning it round; then the patch and the
        // spin meet through the tyre force, with the wheel's inertia in the effective mass.
        double dw = brake * dt / I;
        w = std::abs(w) <= dw ? 0.0 : w - (w > 0 ? dw : -dw);
        double mc = 1.0 / (1.0 / m + r * r / I);
        double slipVelocity = w * r - in.vLong;
        lon = solveSlipForce(slipVelocity, mc, dt, in.load, vRef, *in.forward, &out.forwardSlip);
    }

    // Friction ellipse: a spinning or locked tyre has less grip to the side, and back.
    if (limitLong > 0 && limitLat > 0) {
        double e = (lon / limitLong) * (lon / limitLong) + (lat / limitLat) * (lat / limitLat);
        if (e > 1.0) {
            double k = 1.0 / std::sqrt(e);
            lon *= k;
            lat *= k;
            out.stuck = false;
        }
    }
    // The ground's push on the patch turns the spin back (a held wheel stays still).
    if (!locked) w -= lon * r * dt / I;
    out.forceLong = lon;
    out.forceLat = lat;
    out.angularVelocity = w;
    return out;
}

}  // namespace engine
