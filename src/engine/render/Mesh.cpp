// Mesh data: arrays, sub-meshes, bounds and normals.

#include <algorithm>

#include "engine/render/AssetRegistry.h"
#include "engine/render/MeshLoader.h"
#include "platform/log.h"

namespace engine {

// Starts with one empty sub-mesh, so index 0 exists before any triangles are set.
std::shared_ptr<Mesh> Mesh::create() {
    auto m = std::make_shared<Mesh>();
    m->subMeshes_.push_back({});
    return m;
}

// The version is not copied, as it counts changes to one mesh object only. The materials are
// shared with the source, not duplicated.
std::shared_ptr<Mesh> Mesh::clone() const {
    auto m = std::make_shared<Mesh>();
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->tangents_ = tangents_;
    m->colors_ = colors_;
    m->uv_ = uv_;
    m->triangles_ = triangles_;
    m->subMeshes_ = subMeshes_;
    m->modelMaterials_ = modelMaterials_;
    m->bounds_ = bounds_;
    return m;
}

std::shared_ptr<Mesh> Mesh::load(std::string_view path) { return loadMeshAsset(path); }

// The GPU copy is refreshed when the version differs from the uploaded one, so any change to the
// arrays has to end here or the old shape stays on screen.
void Mesh::touched() { ++version_; }

namespace {
/// Copies `from` into `to`, growing `to` by at least half again when it must grow: a mesh
/// remade every frame a little larger (skid marks, trails) then soon stops allocating.
template <typename T>
void assignGrowing(std::vector<T>& to, const std::vector<T>& from) {
    // With capacity 100, a source of 101 elements reserves 150, while one of 400 reserves exactly
    // 400.
    if (from.size() > to.capacity()) to.reserve(std::max(from.size(), to.capacity() + to.capacity() / 2));
    to.assign(from.begin(), from.end());
}
}  // namespace

void Mesh::setVertices(const std::vector<Vec3>& v) {
    assignGrowing(vertices_, v);
    // Bounds depend on the positions alone, so this is the only array setter that recomputes them.
    recalculateBounds();
    touched();
}
void Mesh::setNormals(const std::vector<Vec3>& n) {
    assignGrowing(normals_, n);
    touched();
}
void Mesh::setTangents(const std::vector<Vec4>& t) {
    assignGrowing(tangents_, t);
    touched();
}
void Mesh::setColors(const std::vector<Color>& c) {
    assignGrowing(colors_, c);
    touched();
}
void Mesh::setUv(const std::vector<Vec2>& uv) {
    assignGrowing(uv_, uv);
    touched();
}

// All checks run before the first change, so a refused call leaves the mesh as it was. Indices are
// checked against the current vertices, so set the vertices first.
bool Mesh::setTriangles(const std::vector<int>& indices, int subMesh) {
    if (subMesh < 0) return false;
    if (indices.size() % 3 != 0) {
        logLine("Mesh: ", indices.size(), " triangle indices is not a multiple of 3; the mesh keeps its triangles");
        return false;
    }
    for (int i : indices)
        if (i < 0 || i >= vertexCount()) {
            logLine("Mesh: triangle index ", i, " lies outside the ", vertexCount(),
                    " vertices; the mesh keeps its triangles");
            return false;
        }
    // New sub-meshes start empty at the end of the index array.
    if (subMesh >= subMeshCount())
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1, SubMesh{static_cast<int>(triangles_.size()), 0});
    // Rebuild the index array with this sub-mesh's range replaced; the others move.
    SubMesh& target = subMeshes_[static_cast<size_t>(subMesh)];
    int oldCount = target.count;
    // Example: sub-meshes of 6 and 6 indices, the first replaced by 9. Delta is 3, three zeros go
    // in at position 6, the copy fills 0 to 8, and the second sub-mesh now starts at 9.
    int delta = static_cast<int>(indices.size()) - oldCount;
    const size_t needed = triangles_.size() + static_cast<size_t>(std::max(delta, 0));
    if (needed > triangles_.capacity()) triangles_.reserve(std::max(needed, triangles_.capacity() + triangles_.capacity() / 2));
    // Growth opens a gap at the end of the old range; shrinking from 6 to 3 cuts the range's last
    // 3 entries. Either way the range then has exactly the new length for the copy.
    if (delta > 0) triangles_.insert(triangles_.begin() + target.start + oldCount, static_cast<size_t>(delta), 0);
    else if (delta < 0) triangles_.erase(triangles_.begin() + target.start + static_cast<int>(indices.size()),
                                         triangles_.begin() + target.start + oldCount);
    std::copy(indices.begin(), indices.end(), triangles_.begin() + target.start);
    target.count = static_cast<int>(indices.size());
    // Ranges lie in the array in sub-mesh order, so only the later ones shift.
    for (size_t s = static_cast<size_t>(subMesh) + 1; s < subMeshes_.size(); ++s) subMeshes_[s].start += delta;
    touched();
    return true;
}

std::vector<int> Mesh::subMeshTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return {};
    const SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
    return {triangles_.begin() + s.start, triangles_.begin() + s.start + s.count};
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    triangles_.clear();
    // The number of sub-meshes survives, as does the arrays' capacity, so refilling the mesh can
    // reuse both. The model's materials stay as well.
    for (auto& s : subMeshes_) s = {};
    bounds_ = {};
    touched();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Seeded from a real vertex; starting at zero would pull the origin into every box.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
    normals_.assign(vertices_.size(), Vec3{});
    // Runs over the triangles of all sub-meshes, so vertices shared across a sub-mesh border are
    // smoothed too. Each index must be below the vertex count, as it is used unchecked.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        auto a = static_cast<size_t>(triangles_[i]), b = static_cast<size_t>(triangles_[i + 1]),
             c = static_cast<size_t>(triangles_[i + 2]);
        // Unnormalised cross product: larger triangles weigh more.
        Vec3 n = cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (Vec3& n : normals_) n = n.normalized();
    touched();
}

}  // namespace engine
