// The built-in shapes. Front faces wind clockwise as seen from outside, like every
// mesh in the engine's world axes.

#include "engine/render/AssetRegistry.h"
#include "engine/render/MeshAccess.h"
#include "engine/render/MeshLoader.h"

namespace engine {

namespace {

// Gathers a mesh vertex by vertex: add returns the index that triangle then takes, and finish
// comes last, because it sizes the submesh from the triangles present at that moment.
struct Builder {
    std::shared_ptr<Mesh> mesh = Mesh::create();
    // The three arrays grow together, so one index reaches the position, normal and uv of the same
    // vertex.
    int add(Vec3 p, Vec3 n, Vec2 uv) {
        MeshAccess::vertices(*mesh).push_back(p);
        MeshAccess::normals(*mesh).push_back(n);
        MeshAccess::uv(*mesh).push_back(uv);
        return static_cast<int>(MeshAccess::vertices(*mesh).size()) - 1;
    }
    /// Adds a triangle, turned so that it faces along `outward`.
    void triangle(int a, int b, int c, Vec3 outward) {
        auto& v = MeshAccess::vertices(*mesh);
        // The cross product points to the side from which a, b, c counts as the front. If that is
        // against outward, b and c change places, so callers need not think about corner order.
        // The quad's corners are kept as given, while each of the cube's triangles is turned.
        Vec3 n = cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                       v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        auto& t = MeshAccess::triangles(*mesh);
        if (dot(n, outward) >= 0) t.insert(t.end(), {a, b, c});
        else t.insert(t.end(), {a, c, b});
    }
    std::shared_ptr<Mesh> finish(const char* path) {
        // The one submesh spans the whole index list, counted in indices rather than triangles: 36
        // for the cube, from 6 faces of 2 triangles.
        MeshAccess::subMeshes(*mesh)[0] = {0, static_cast<int>(MeshAccess::triangles(*mesh).size())};
        MeshAccess::finish(*mesh);
        AssetAccess::setPath(*mesh, path);
        return mesh;
    }
};

}  // namespace

std::shared_ptr<Mesh> makeCube() {
    Builder b;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face gets its own four corners, 24 in all, since a corner shared between faces could
    // hold only one normal and the edges would shade as if rounded.
    for (Vec3 n : normals) {
        // u must not be parallel to the normal, or the cross product below would be zero and the
        // face would collapse. The top and bottom faces therefore take x instead of y.
        Vec3 u = std::abs(n.y) > 0.5 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = cross(n, u);
        Vec3 c = n * 0.5;
        int i0 = b.add(c - u * 0.5 - v * 0.5, n, {0, 0});
        int i1 = b.add(c - u * 0.5 + v * 0.5, n, {0, 1});
        int i2 = b.add(c + u * 0.5 + v * 0.5, n, {1, 1});
        int i3 = b.add(c + u * 0.5 - v * 0.5, n, {1, 0});
        b.triangle(i0, i1, i2, n);
        b.triangle(i0, i2, i3, n);
    }
    return b.finish("builtin:cube");
}

std::shared_ptr<Mesh> makePlane() {
    Builder b;
    const int cells = 10;
    // One more vertex than cells each way: 11 × 11 = 121 vertices, one unit apart, from -5 to 5 on
    // x and z. The texture spans the plane once.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.add({x - cells * 0.5, 0, z - cells * 0.5}, {0, 1, 0}, {x / double(cells), z / double(cells)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row holds cells + 1 = 11 vertices, so the first cell has corners 0, 1, 12 and 11,
            // split along the diagonal from 0 to 12.
            int i = z * (cells + 1) + x;
            b.triangle(i, i + 1, i + cells + 2, {0, 1, 0});
            b.triangle(i, i + cells + 2, i + cells + 1, {0, 1, 0});
        }
    return b.finish("builtin:plane");
}

std::shared_ptr<Mesh> makeQuad() {
    Builder b;
    // The quad faces -z, and both triangles are wound for that side only.
    Vec3 n{0, 0, -1};
    int i0 = b.add({-0.5, -0.5, 0}, n, {0, 0});
    int i1 = b.add({-0.5, 0.5, 0}, n, {0, 1});
    int i2 = b.add({0.5, 0.5, 0}, n, {1, 1});
    int i3 = b.add({0.5, -0.5, 0}, n, {1, 0});
    b.triangle(i0, i1, i2, n);
    b.triangle(i0, i2, i3, n);
    return b.finish("builtin:quad");
}

std::shared_ptr<Mesh> makeSphere() {
    Builder b;
    const int rings = 16, segments = 24;
    for (int r = 0; r <= rings; ++r) {
        double phi = kPi * r / rings;
        // The loop includes s == segments, which repeats the first column's positions with u = 1.
        // Without that seam column the last segment would run its texture backwards from 23/24 to
        // 0.
        for (int s = 0; s <= segments; ++s) {
            double theta = 2 * kPi * s / segments;
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            b.add(n * 0.5, n, {s / double(segments), 1.0 - r / double(rings)});
        }
    }
    auto& v = MeshAccess::vertices(*b.mesh);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int i = r * (segments + 1) + s, j = i + segments + 1;
            // The sphere is centred on the origin, so the middle of a cell's diagonal, taken as a
            // vector, points outwards and can orient both triangles.
            Vec3 mid = (v[size_t(i)] + v[size_t(j + 1)]) * 0.5;
            // At the poles a whole ring sits on one point, so one triangle of each cell there
            // would have no area. Skipping them leaves 16 × 24 × 2 - 48 = 720 triangles.
            if (r > 0) b.triangle(i, i + 1, j + 1, mid);
            if (r < rings - 1) b.triangle(i, j + 1, j, mid);
        }
    return b.finish("builtin:sphere");
}

std::shared_ptr<Mesh> makeCylinder() {
    Builder b;
    const int segments = 24;
    // Side vertices come in pairs, the bottom one at 2s and the top one at 2s + 1. The side is 2
    // high with radius 0.5, and its last pair repeats the first with u = 1.
    for (int s = 0; s <= segments; ++s) {
        double theta = 2 * kPi * s / segments;
        Vec3 n{std::cos(theta), 0, std::sin(theta)};
        b.add(n * 0.5 + Vec3{0, -1, 0}, n, {s / double(segments), 0});
        b.add(n * 0.5 + Vec3{0, 1, 0}, n, {s / double(segments), 1});
    }
    for (int s = 0; s < segments; ++s) {
        int i = s * 2;
        // The normal of the segment's first edge is near enough to orient its flat side, as the
        // next edge is only 15 degrees further round.
        Vec3 out = MeshAccess::normals(*b.mesh)[size_t(i)];
        b.triangle(i, i + 1, i + 3, out);
        b.triangle(i, i + 3, i + 2, out);
    }
    // The caps have their own rim vertices, because their normals point along y and not outwards.
    // The 50 side vertices come first, so the bottom cap's centre is 50 with its rim from 51, and
    // the top cap's centre is 76.
    for (double y : {-1.0, 1.0}) {
        Vec3 n{0, y, 0};
        int centre = b.add({0, y, 0}, n, {0.5, 0.5});
        int first = centre + 1;
        for (int s = 0; s <= segments; ++s) {
            double theta = 2 * kPi * s / segments;
            b.add({std::cos(theta) * 0.5, y, std::sin(theta) * 0.5}, n, {0.5 + std::cos(theta) * 0.5, 0.5 + std::sin(theta) * 0.5});
        }
        for (int s = 0; s < segments; ++s) b.triangle(centre, first + s, first + s + 1, n);
    }
    return b.finish("builtin:cylinder");
}

}  // namespace engine
