/*
 * Vector, rotation, angle and colour arithmetic, with angles in degrees at the interface and
 * radians inside. Rotations are unit quaternions that compose right to left, and the
 * interpolations clamp t to 0..1. Inputs of near-zero length or nearly opposite direction get
 * branches of their own, because the general formulas divide by a length or sine that vanishes
 * there. The stepping functions for angles and rotations measure what is left to turn, then go at
 * most that far.
 */
#include <cmath>

#include "platform/math.h"

namespace engine {

double angleBetween(Vec3 a, Vec3 b) {
    double denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-15) return 0.0;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    double c = std::clamp(dot(a, b) / denom, -1.0, 1.0);
    return std::acos(c) * kRad2Deg;
}

// Direction and length are interpolated separately: halfway between lengths 1 and 3 the result has
// length 2 and points along the middle of the arc.
Vec3 slerp(Vec3 a, Vec3 b, double t) {
    t = mathf::clamp01(t);
    double la = a.length(), lb = b.length();
    if (la < 1e-12 || lb < 1e-12) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    double c = std::clamp(dot(na, nb), -1.0, 1.0);
    double theta = std::acos(c);
    double len = la + (lb - la) * t;
    if (theta < 1e-6) return lerp(na, nb, t).normalized() * len;
    if (std::abs(kPi - theta) < 1e-6) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vec3 perp = std::abs(na.x) < 0.9 ? cross(na, Vec3::right()) : cross(na, Vec3::up());
        // `perp` comes from the x axis unless a lies close to it, where that cross product would
        // shrink towards zero. It need not be of unit length, since angleAxis normalizes it.
        return Quat::angleAxis(theta * t * kRad2Deg, perp) * na * len;
    }
    // For a right angle and t = 0.5 both weights are sin 45 / sin 90, about 0.707, which gives a
    // unit vector halfway.
    double s = std::sin(theta);
    Vec3 dir = na * (std::sin((1 - t) * theta) / s) + nb * (std::sin(t * theta) / s);
    return dir.normalized() * len;
}

Vec3 moveTowards(Vec3 a, Vec3 b, double maxDelta) {
    Vec3 d = b - a;
    double len = d.length();
    // Returning b itself avoids overshoot and rounding. The second test covers a negative
    // maxDelta, which moves away from b and would divide by zero when the points coincide.
    if (len <= maxDelta || len < 1e-15) return b;
    return a + d / len * maxDelta;
}

Quat Quat::angleAxis(double degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    // A quaternion acts on a vector from both sides, so it holds half the angle: a 90 degree turn
    // stores the sine and cosine of 45.
    double h = degrees * kDeg2Rad * 0.5;
    double s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(double xDeg, double yDeg, double zDeg) {
    // z first, then x, then y.
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
}

Quat Quat::normalized() const {
    double l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-15) return identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
// fmod keeps the sign, so -90 needs the added turn to become 270. A tiny negative angle would land
// just under 360 and is snapped to 0.
double wrap360(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0 - 1e-9) r = 0.0;
    return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of R = Ry * Rx * Rz.
    Quat q = normalized();
    double sinX = 2.0 * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.0, 1.0);
    double ex, ey, ez;
    // Within about 0.08 degrees of straight up or down, yaw and roll turn about the same axis and
    // cannot be told apart.
    if (std::abs(sinX) > 0.999999) {
        // Gimbal lock: put the whole turn into yaw.
        ex = std::copysign(90.0, sinX);
        ey = std::atan2(2.0 * (q.w * q.y - q.x * q.z), 1.0 - 2.0 * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0 * (q.x * q.z + q.w * q.y), 1.0 - 2.0 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0 * (q.x * q.y + q.w * q.z), 1.0 - 2.0 * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

// `forward` is kept exactly and `up` is a hint: u is rebuilt at right angles to it. When the two
// are parallel, another axis takes the place of `up`.
Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-12) r = std::abs(f.y) < 0.9 ? cross(Vec3::up(), f) : cross(Vec3::forward(), f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f.
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    double trace = m00 + m11 + m22;
    Quat q;
    // The branch is chosen by the largest component, so that s, the divisor, stays well above
    // zero. Identity has trace 3, hence s = 4 and w = 1; a half turn about y has trace -1 and
    // takes the m11 branch, with s = 4 and y = 1.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    double c = dot(a, b);
    if (c > 1.0 - 1e-12) return identity();
    if (c < -1.0 + 1e-12) {
        Vec3 perp = std::abs(a.x) < 0.9 ? cross(a, Vec3::right()) : cross(a, Vec3::up());
        return angleAxis(180.0, perp);
    }
    Vec3 axis = cross(a, b);
    // Adding 1 to the cosine halves the angle once normalized, as sin / (1 + cos) is the tangent
    // of the half angle. For opposite vectors both parts vanish, hence the branch above.
    return Quat{axis.x, axis.y, axis.z, 1.0 + c}.normalized();
}

double angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise the
    // long way round could be reported.
    double d = std::min(std::abs(dot(a.normalized(), b.normalized())), 1.0);
    return d > 1.0 - 1e-12 ? 0.0 : std::acos(d) * 2.0 * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& b, double t) {
    t = mathf::clamp01(t);
    Quat qa = a.normalized(), qb = b.normalized();
    double c = dot(qa, qb);
    // Flipping the sign keeps the rotation but makes the blend take the shorter way.
    if (c < 0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        c = -c;
    }
    // Below roughly 3.6 degrees of turn the sine is small and a normalized straight blend is
    // nearly identical.
    if (c > 0.9995) return lerp(qa, qb, t);
    double theta = std::acos(c);
    double s = std::sin(theta);
    double wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb}
        .normalized();
}

Quat lerp(const Quat& a, const Quat& b, double t) {
    t = mathf::clamp01(t);
    Quat qb = b;
    if (dot(a, b) < 0) qb = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (qb.x - a.x) * t, a.y + (qb.y - a.y) * t, a.z + (qb.z - a.z) * t, a.w + (qb.w - a.w) * t}
        .normalized();
}

Quat rotateTowards(const Quat& a, const Quat& b, double maxDegrees) {
    double angle = angleBetween(a, b);
    if (angle < 1e-9) return b;
    // With 90 degrees left and a limit of 30, t is 1/3. A negative limit does not turn away,
    // because slerp clamps t to 0.
    return slerp(a, b, std::min(1.0, maxDegrees / angle));
}

Color lerp(Color a, Color b, double t) {
    float f = static_cast<float>(mathf::clamp01(t));
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

namespace mathf {
// The result lies above -180 and up to 180: from 350 to 10 it is 20, from 10 to 350 it is -20.
double deltaAngle(double current, double target) {
    double d = repeat(target - current, 360.0);
    if (d > 180.0) d -= 360.0;
    return d;
}
double moveTowardsAngle(double current, double target, double maxDelta) {
    double d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The goal is restated relative to `current`, so going from 350 to 10 heads for 370 and the
    // result is not wrapped.
    return moveTowards(current, current + d, maxDelta);
}
bool approximately(double a, double b) {
    // The tolerance is relative, one millionth of the larger value; the tiny floor makes two zeros
    // compare equal under the strict test.
    return std::abs(b - a) < std::max(1e-6 * std::max(std::abs(a), std::abs(b)), 1.1754944e-38 * 8);
}
double repeat(double t, double length) {
    // floor rather than truncation makes -90 over 360 come out as 270; the clamp catches rounding
    // at either end.
    return std::clamp(t - std::floor(t / length) * length, 0.0, length);
}
}  // namespace mathf

}  // namespace engine
