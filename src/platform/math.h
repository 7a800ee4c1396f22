#pragma once
// Vectors, rotations and colours shared by the engine and the game.
//
// World axes: +x right, +y up, +z forward (the highway runs along +z). Positive
// angles about +y turn +z towards +x, i.e. a positive yaw turns to the right.
// Positions are double precision: an endless road takes cars tens of kilometres
// from the origin, where single precision would lose millimetres.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg2Rad = kPi / 180.0;
inline constexpr double kRad2Deg = 180.0 / kPi;

struct Vec2 {
    double x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    double length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr double sqrLength() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(sqrLength()); }
    /// Unit vector in the same direction; zero stays zero.
    Vec3 normalized() const {
        double l = length();
        return l > 1e-12 ? *this / l : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(double s, Vec3 v) { return v * s; }
constexpr double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double distance(Vec3 a, Vec3 b) { return (a - b).length(); }
/// Angle between two directions in degrees, 0..180; 0 when either is zero.
double angleBetween(Vec3 a, Vec3 b);
/// Spherical interpolation of two vectors (direction and length), t clamped to 0..1.
Vec3 slerp(Vec3 a, Vec3 b, double t);
/// Linear interpolation with t clamped to 0..1.
constexpr Vec3 lerp(Vec3 a, Vec3 b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return a + (b - a) * t;
}
/// Moves a towards b by at most maxDelta.
Vec3 moveTowards(Vec3 a, Vec3 b, double maxDelta);

struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    /// Rotation of `degrees` about `axis` (any length but zero).
    static Quat angleAxis(double degrees, Vec3 axis);
    /// Euler angles in degrees: z first, then x, then y (yaw about the world's up axis last).
    static Quat euler(double xDeg, double yDeg, double zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Rotation whose forward (+z) looks along `forward` with `up` kept as close as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Shortest rotation that turns direction `from` into `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);

    /// Euler angles in degrees, each in 0..360, inverse of euler().
    Vec3 eulerAngles() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;

    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0;
        return v + t * w + cross(u, t);
    }
};

inline double dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
/// Angle in degrees between two rotations, 0..180.
double angleBetween(const Quat& a, const Quat& b);
/// Spherical interpolation of rotations, t clamped to 0..1, along the shorter arc.
Quat slerp(const Quat& a, const Quat& b, double t);
/// Normalised linear interpolation of rotations, t clamped to 0..1.
Quat lerp(const Quat& a, const Quat& b, double t);
/// Turns a towards b by at most maxDegrees.
Quat rotateTowards(const Quat& a, const Quat& b, double maxDegrees);

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};
Color lerp(Color a, Color b, double t);

/// Scalar helpers in the game's vocabulary.
namespace mathf {
constexpr double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
constexpr double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// a + (b - a) * t with t clamped to 0..1.
constexpr double lerp(double a, double b, double t) { return a + (b - a) * clamp01(t); }
constexpr double lerpUnclamped(double a, double b, double t) { return a + (b - a) * t; }
/// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr double inverseLerp(double a, double b, double v) {
    return a != b ? clamp01((v - a) / (b - a)) : 0.0;
}
/// Moves current towards target by at most maxDelta.
constexpr double moveTowards(double current, double target, double maxDelta) {
    if ((target - current) <= maxDelta && (current - target) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// Like moveTowards for angles in degrees, going the short way round.
double moveTowardsAngle(double current, double target, double maxDelta);
/// Shortest signed difference target - current in degrees, -180..180.
double deltaAngle(double current, double target);
/// Hermite smooth step between from and to.
constexpr double smoothStep(double from, double to, double t) {
    t = clamp01(t);
    t = -2.0 * t * t * t + 3.0 * t * t;
    return to * t + from * (1.0 - t);
}
/// Float-style "approximately equal" at single precision.
bool approximately(double a, double b);
/// Wraps t into 0..length.
double repeat(double t, double length);
inline double sign(double v) { return v >= 0 ? 1.0 : -1.0; }
}  // namespace mathf

}  // namespace engine
