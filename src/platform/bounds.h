#pragma once
// Axis-aligned boxes in world space: the bounds of colliders and renderers.

#include <algorithm>

#include "platform/math.h"

namespace engine {

struct Bounds {
    Vec3 center;   ///< m
    Vec3 extents;  ///< half the size along each axis, m, never negative

    constexpr Bounds() = default;
    constexpr Bounds(Vec3 center_, Vec3 size) : center(center_), extents(size * 0.5) {}
    static constexpr Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5, hi - lo}; }

    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr Vec3 size() const { return extents * 2.0; }

    /// True when p lies inside or on the surface.
    constexpr bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// True when the boxes overlap or touch.
    constexpr bool intersects(const Bounds& o) const {
        Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    /// The point of the box nearest to p (p itself when inside).
    constexpr Vec3 closestPoint(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
    }
    /// Grows the box to contain p.
    constexpr void encapsulate(Vec3 p) {
        Vec3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = fromMinMax(lo, hi);
    }
    constexpr void encapsulate(const Bounds& o) {
        encapsulate(o.min());
        encapsulate(o.max());
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
