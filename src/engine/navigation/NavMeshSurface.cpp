/*
 * Builds a navigation mesh from the fixed colliders in a box around the surface and hands it to
 * the NavigationSystem, which owns it. rebuild() picks colliders by state, layer and bounds, turns
 * boxes and meshes into one triangle soup and passes that to nav::NavMesh::build. The system files
 * the mesh under the surface's address, so the surface withdraws it when disabled or destroyed.
 */
#include <array>

#include "engine/core/Services.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace engine {

void NavMeshSurface::describe(Fields& f) {
    f("center", center);
    f("size", size);
    f("includeLayers", includeLayers);
    f("agentRadius", agentRadius);
    f("agentHeight", agentHeight);
    f("agentMaxClimb", agentMaxClimb);
    f("agentMaxSlope", agentMaxSlope);
    f("cellSize", cellSize);
    f("cellHeight", cellHeight);
}

void NavMeshSurface::onFirstFrame() { rebuild(); }

namespace {
void dropMesh(const NavMeshSurface* surface) {
    if (nav::NavigationSystem* n = services().navigation) n->setMesh(surface, nullptr);
}
}  // namespace

void NavMeshSurface::onDisable() {
    dropMesh(this);
    built_ = false;
}

void NavMeshSurface::onDestroy() {
    dropMesh(this);
    built_ = false;
}

int NavMeshSurface::polygonCount() const {
    const nav::NavigationSystem* n = services().navigation;
    const nav::NavMesh* m = n ? n->meshOf(this) : nullptr;
    return m ? m->polygonCount() : 0;
}

namespace {

/// Adds a triangle whose face points along `outward` (walkable tops must face up).
void addTriangle(nav::TriangleSoup& soup, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    int base = static_cast<int>(soup.vertices.size());
    // Swaps two corners when the normal points away from outward. With a (0,0,0), b (1,0,0), c
    // (0,0,1) and outward up, the cross product is (0,-1,0) and the dot -1, so b and c trade
    // places.
    if (dot(cross(b - a, c - a), outward) < 0) std::swap(b, c);
    soup.vertices.insert(soup.vertices.end(), {a, b, c});
    soup.triangles.insert(soup.triangles.end(), {base, base + 1, base + 2});
}

void addBox(nav::TriangleSoup& soup, const BoxCollider& box) {
    const Transform& t = box.transform();
    Vec3 h = box.size * 0.5;
    std::array<Vec3, 8> c;
    // Bits 0, 1 and 2 of the index choose the +x, +y and +z side: corner 5 is +x, -y, +z. The face
    // table relies on this numbering and goes round each face in order, so one diagonal splits it
    // into two triangles.
    for (int i = 0; i < 8; ++i)
        c[static_cast<size_t>(i)] = t.transformPoint(
            box.center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    Vec3 mid = t.transformPoint(box.center);
    // Faces as corner indices: -x, +x, -y, +y, -z, +z.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        Vec3 a = c[size_t(f[0])], b = c[size_t(f[1])], d = c[size_t(f[2])], e = c[size_t(f[3])];
        // From the box's centre to the face's centre, so it stays right however the transform
        // turns or mirrors the box.
        Vec3 outward = (a + b + d + e) * 0.25 - mid;
        addTriangle(soup, a, b, d, outward);
        addTriangle(soup, a, d, e, outward);
    }
}

void addMesh(nav::TriangleSoup& soup, const MeshCollider& mesh) {
    const Transform& t = mesh.transform();
    // An incomplete last triple is left out, and a triple with an index past the vertices is
    // skipped whole.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        uint32_t ia = mesh.triangles[i], ib = mesh.triangles[i + 1], ic = mesh.triangles[i + 2];
        if (ia >= mesh.vertices.size() || ib >= mesh.vertices.size() || ic >= mesh.vertices.size()) continue;
        Vec3 a = t.transformPoint(mesh.vertices[ia]), b = t.transformPoint(mesh.vertices[ib]),
             c = t.transformPoint(mesh.vertices[ic]);
        // Road meshes are walked from above whichever way they were wound.
        addTriangle(soup, a, b, c, Vec3::up());
    }
}

bool overlaps(const Bounds& b, Vec3 lo, Vec3 hi) {
    Vec3 bmin = b.min(), bmax = b.max();
    return bmin.x <= hi.x && bmax.x >= lo.x && bmin.y <= hi.y && bmax.y >= lo.y && bmin.z <= hi.z && bmax.z >= lo.z;
}

}  // namespace

bool NavMeshSurface::rebuild() {
    const Transform& t = transform();
    // Rotation moves only the centre; scale also stretches the box: a size of 100 at scale 2 gives
    // a half of 100.
    Vec3 mid = t.transformPoint(center);
    // The region is an axis-aligned box around the surface (roads run along the world's axes).
    Vec3 half = scale(size, t.lossyScale()) * 0.5;
    Vec3 lo = mid - half, hi = mid + half;

    std::vector<Collider*> colliders;
    findObjectsOfType<Collider>(colliders);
    nav::TriangleSoup soup;
    for (Collider* c : colliders) {
        // A collider on a body could move away from the mesh, which stays as built until the next
        // rebuild().
        if (!c->enabled() || c->isTrigger || c->attachedBody()) continue;
        if (!(includeLayers & (1u << (c->object().layer() & 31)))) continue;
        // A collider that merely touches the box is added whole; rasterising clips it to the
        // region.
        if (!overlaps(c->bounds(), lo, hi)) continue;
        if (auto* box = dynamic_cast<BoxCollider*>(c))
            addBox(soup, *box);
        else if (auto* mesh = dynamic_cast<MeshCollider*>(c))
            addMesh(soup, *mesh);
    }
    std::string error;
    nav::BuildSettings settings{cellSize, cellHeight, agentRadius, agentHeight, agentMaxClimb, agentMaxSlope};
    auto mesh = nav::NavMesh::build(soup, lo, hi, settings, error);
    // Read before the move below empties mesh. A failed build still reaches setMesh with null,
    // which drops the surface's earlier mesh.
    built_ = mesh != nullptr;
    if (!mesh) logLine("Navigation mesh of ", object().name(), " was not built: ", error);
    if (nav::NavigationSystem* n = services().navigation) n->setMesh(this, std::move(mesh));
    return built_;
}

void registerNavigationComponents() {
    registerComponent<NavMeshSurface>("NavMeshSurface");
    registerComponent<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
