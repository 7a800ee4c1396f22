/*
 * Breaks solids such as boxes, prisms and ramps down into coloured triangles appended to one Part.
 * The shapes pass their faces to quad, triangle and polygon, which derive the normal, use the
 * caller's outward vector to pick its sign and the winding, and store corners through vertex.
 * Callers can therefore list corners in either direction round a face, as long as the outward
 * vector is right. The current colour is copied into the vertices as they are made, so it has to
 * be set before the shape it is for.
 */
#include "assetgen/MeshBuilder.h"

#include <cmath>

namespace assetgen {

V3 operator+(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 operator-(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 operator*(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

namespace {
V3 normalized(V3 v) {
    float l = std::sqrt(dot(v, v));
    // The fallback avoids dividing by zero; triangle and quad have already dropped faces that
    // small.
    return l > 1e-12f ? v * (1.0f / l) : V3{0, 1, 0};
}
}  // namespace

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb shade(Rgb c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f};
    // Scaling up could push channels past 1, so lightening mixes with white instead: 0.25 at f =
    // 1.12 becomes 0.25 + 0.75 * 0.12 = 0.34. At f = 2 the result is pure white, the top of the
    // useful range.
    return mix(c, {1, 1, 1}, f - 1);
}

// The three arrays grow in step, so the returned index is valid for all of them.
uint32_t Builder::vertex(V3 p, V3 n) {
    part_->positions.push_back(p);
    part_->normals.push_back(n);
    part_->colors.push_back({color_.r, color_.g, color_.b, 1});
    return static_cast<uint32_t>(part_->positions.size() - 1);
}

// Fronts are clockwise seen from outside in the engine's left-handed axes, which is
// where the cross product of the first two edges points.
void Builder::triangle(V3 a, V3 b, V3 c, V3 outward) {
    V3 n = cross(b - a, c - a);
    if (dot(n, n) < 1e-14f) return;  // degenerate: nothing to draw
    if (dot(n, outward) < 0) {
        // Swapping two corners reverses the cross product, so the normal is negated to match the
        // new winding.
        std::swap(b, c);
        n = n * -1.0f;
    }
    n = normalized(n);
    uint32_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n);
    part_->indices.insert(part_->indices.end(), {i, j, k});
}

void Builder::quad(V3 a, V3 b, V3 c, V3 d, V3 outward) {
    // The cross product of the diagonals equals the sum of both halves' normals. It vanishes if
    // they cancel or both collapse, so the next two lines try each half alone.
    V3 n = cross(c - a, d - b);
    if (dot(n, n) < 1e-14f) n = cross(b - a, c - a);
    if (dot(n, n) < 1e-14f) n = cross(c - a, d - a);
    if (dot(n, n) < 1e-14f) return;
    if (dot(n, outward) < 0) n = n * -1.0f;
    n = normalized(n);
    // One normal for both halves keeps the quad one flat facet.
    auto half = [&](V3 p, V3 q, V3 r) {
        // Each half picks its own winding against the shared normal. A half with no area is
        // skipped, so a quad with two neighbouring corners equal still draws one triangle.
        V3 m = cross(q - p, r - p);
        if (dot(m, m) < 1e-14f) return;
        if (dot(m, n) < 0) std::swap(q, r);
        uint32_t i = vertex(p, n), j = vertex(q, n), k = vertex(r, n);
        part_->indices.insert(part_->indices.end(), {i, j, k});
    };
    half(a, b, c);
    half(a, c, d);
}

void Builder::polygon(const std::vector<V3>& corners, V3 outward) {
    // Comparing i + 1 keeps an empty list from wrapping the unsigned size; fewer than three
    // corners draw nothing.
    for (size_t i = 1; i + 1 < corners.size(); ++i) triangle(corners[0], corners[i], corners[i + 1], outward);
}

void Builder::box(V3 c, V3 s) { box(c, s, 0); }

void Builder::box(V3 c, V3 s, float yaw) {
    const float a = yaw * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
    // Maps corner signs of -1 or 1 to a point, turning x and z about the centre. At yaw 90 the
    // local +z side faces +x, matching fwd.
    auto at = [&](float x, float y, float z) {
        float lx = x * s[0] * 0.5f, lz = z * s[2] * 0.5f;
        return V3{c[0] + lx * cs + lz * sn, c[1] + y * s[1] * 0.5f, c[2] - lx * sn + lz * cs};
    };
    const V3 right{cs, 0, -sn}, fwd{sn, 0, cs};
    quad(at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), at(1, -1, 1), right);
    quad(at(-1, -1, -1), at(-1, 1, -1), at(-1, 1, 1), at(-1, -1, 1), right * -1);
    quad(at(-1, 1, -1), at(1, 1, -1), at(1, 1, 1), at(-1, 1, 1), {0, 1, 0});
    quad(at(-1, -1, -1), at(1, -1, -1), at(1, -1, 1), at(-1, -1, 1), {0, -1, 0});
    quad(at(-1, -1, 1), at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), fwd);
    quad(at(-1, -1, -1), at(1, -1, -1), at(1, 1, -1), at(-1, 1, -1), fwd * -1);
}

void Builder::prism(V3 base, int axis, float length, float r0, float r1, int sides, float phase) {
    // The ring lies in the other two axes, taken cyclically: for axis 1 these are z and x, so with
    // phase 0 the first corner points along +z.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    V3 dir{0, 0, 0};
    dir[size_t(axis)] = 1;
    auto ring = [&](int i, float r, float along) {
        float a = phase + 2 * 3.14159265f * float(i) / float(sides);
        V3 p = base;
        p[size_t(axis)] += along;
        p[size_t(u)] += std::cos(a) * r;
        p[size_t(v)] += std::sin(a) * r;
        return p;
    };
    V3 far = base + dir * length;
    std::vector<V3> capA, capB;
    for (int i = 0; i < sides; ++i) {
        V3 a0 = ring(i, r0, 0), a1 = ring(i + 1, r0, 0), b0 = ring(i, r1, length), b1 = ring(i + 1, r1, length);
        V3 mid = (a0 + a1 + b0 + b1) * 0.25f;
        // The point on the axis level with the face's middle; the vector from it to the middle
        // points straight out, also on tapered sides.
        V3 axisPoint = base + dir * dot(mid - base, dir);
        // With r1 = 0 the far ring is a single point, so the sides become triangles and there is
        // no far cap.
        if (r1 > 0) quad(a0, a1, b1, b0, mid - axisPoint);
        else triangle(a0, a1, far, mid - axisPoint);
        capA.push_back(a0);
        if (r1 > 0) capB.push_back(b0);
    }
    polygon(capA, dir * -1);
    if (r1 > 0) polygon(capB, dir);
}

void Builder::wedge(V3 f, float w, float l, float h) {
    const float x0 = f[0] - w / 2, x1 = f[0] + w / 2, y0 = f[1], z0 = f[2], z1 = f[2] + l;
    // The outward vector is perpendicular to the slope's direction (0, h, l). The front has no
    // face because the height there is zero.
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0 + h, z1}, {x0, y0 + h, z1}, {0, l, -h});  // the slope
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y0 + h, z1}, {x0, y0 + h, z1}, {0, 0, 1});
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
    triangle({x0, y0, z0}, {x0, y0, z1}, {x0, y0 + h, z1}, {-1, 0, 0});
    triangle({x1, y0, z0}, {x1, y0, z1}, {x1, y0 + h, z1}, {1, 0, 0});
}

}  // namespace assetgen
