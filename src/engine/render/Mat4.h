#pragma once
// A 4 × 4 matrix for the renderer: column-major like GL, double precision until upload.

#include <array>

#include "platform/bounds.h"
#include "platform/math.h"

namespace engine {

struct Mat4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    double at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t) {
        Mat4 r;
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    /// Translation × rotation × scale, the usual object placement.
    static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
        Mat4 r;
        Vec3 cx = q * Vec3{s.x, 0, 0}, cy = q * Vec3{0, s.y, 0}, cz = q * Vec3{0, 0, s.z};
        r.at(0, 0) = cx.x; r.at(1, 0) = cx.y; r.at(2, 0) = cx.z;
        r.at(0, 1) = cy.x; r.at(1, 1) = cy.y; r.at(2, 1) = cy.z;
        r.at(0, 2) = cz.x; r.at(1, 2) = cz.y; r.at(2, 2) = cz.z;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }
    /// A perspective projection to GL clip space for a view looking along +z
    /// (z is negated on the way, so depth grows away from the camera).
    static Mat4 perspective(double fovYDeg, double aspect, double nearZ, double farZ) {
        Mat4 r;
        double f = 1.0 / std::tan(fovYDeg * kDeg2Rad * 0.5);
        r.m.fill(0);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.at(2, 3) = -2.0 * farZ * nearZ / (farZ - nearZ);
        r.at(3, 2) = 1.0;
        return r;
    }
    /// Pixels to GL clip space: x right, y up, origin bottom-left.
    static Mat4 ortho(double width, double height) {
        Mat4 r;
        r.at(0, 0) = 2.0 / width;
        r.at(1, 1) = 2.0 / height;
        r.at(2, 2) = -1.0;
        r.at(0, 3) = -1.0;
        r.at(1, 3) = -1.0;
        return r;
    }
    /// The inverse of a rotation-only matrix built from q.
    static Mat4 rotation(Quat q) { return trs({}, q, {1, 1, 1}); }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    Vec3 transformDirection(Vec3 d) const {
        return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
                at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
    }
    /// x, y, z and w of M × (p, 1).
    std::array<double, 4> transform4(Vec3 p) const {
        std::array<double, 4> r{};
        for (int row = 0; row < 4; ++row) r[size_t(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
        return r;
    }
    std::array<float, 16> toFloat() const {
        std::array<float, 16> f{};
        for (size_t i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
        return f;
    }
};

/// The box around `local` after placing it with `m` (the eight corners, transformed).
inline Bounds transformBounds(const Bounds& local, const Mat4& m) {
    Vec3 c = m.transformPoint(local.center);
    Vec3 e{};
    for (int row = 0; row < 3; ++row) {
        double s = std::abs(m.at(row, 0)) * local.extents.x + std::abs(m.at(row, 1)) * local.extents.y +
                   std::abs(m.at(row, 2)) * local.extents.z;
        (row == 0 ? e.x : row == 1 ? e.y : e.z) = s;
    }
    return {c, e * 2.0};
}

}  // namespace engine
