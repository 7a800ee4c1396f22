#pragma once
// Flat-shaded low-poly geometry with a colour per face, written into a Part. Every face
// gets its own vertices, so the facets read crisply under the game's per-vertex light.

#include <array>
#include <vector>

#include "assetgen/Writers.h"

namespace assetgen {

using V3 = std::array<float, 3>;

struct Rgb {
    float r = 1, g = 1, b = 1;
};

/// Mixes two colours: t = 0 gives a, 1 gives b.
Rgb mix(Rgb a, Rgb b, float t);
/// The colour scaled towards black (f < 1) or white (f > 1).
Rgb shade(Rgb c, float f);

class Builder {
public:
    explicit Builder(Part& part) : part_(&part) {}

    /// Colour of the faces that follow.
    Builder& color(Rgb c) {
        color_ = c;
        return *this;
    }

    /// A triangle or quad facing along `outward` (any vector on the outer side).
    void triangle(V3 a, V3 b, V3 c, V3 outward);
    void quad(V3 a, V3 b, V3 c, V3 d, V3 outward);
    /// A convex polygon, as a fan from its first corner.
    void polygon(const std::vector<V3>& corners, V3 outward);

    void box(V3 centre, V3 size);
    /// A box turned by `yaw` degrees about y (positive turns right).
    void box(V3 centre, V3 size, float yaw);
    /// A prism of n sides along an axis (0 = x, 1 = y, 2 = z) from `base` over `length`,
    /// radius r0 at the base and r1 at the far end (r1 = 0 makes a cone), capped.
    void prism(V3 base, int axis, float length, float r0, float r1, int sides, float phase = 0);
    /// A ramp rising along +z: width (x), length (z), height at the far end.
    void wedge(V3 frontBottomCentre, float width, float length, float height);

private:
    uint32_t vertex(V3 p, V3 n);
    Part* part_;
    Rgb color_;
};

V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 cross(V3 a, V3 b);
float dot(V3 a, V3 b);

}  // namespace assetgen
