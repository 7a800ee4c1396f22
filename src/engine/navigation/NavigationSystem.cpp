/*
 * Keeps at most one mesh per surface and finds it by surface or by point; a returned pointer lasts
 * until that mesh is replaced or dropped.
 */
#include "engine/navigation/NavigationSystem.h"

namespace engine::nav {

void NavigationSystem::setMesh(const NavMeshSurface* surface, std::unique_ptr<NavMesh> mesh) {
    // A rebuilt surface moves to the end, which can change the mesh meshAt() picks where regions
    // overlap.
    std::erase_if(meshes_, [surface](const Entry& e) { return e.surface == surface; });
    if (mesh) meshes_.push_back({surface, std::move(mesh)});
}

const NavMesh* NavigationSystem::meshOf(const NavMeshSurface* surface) const {
    for (const Entry& e : meshes_)
        if (e.surface == surface) return e.mesh.get();
    return nullptr;
}

const NavMesh* NavigationSystem::meshAt(Vec3 point) const {
    for (const Entry& e : meshes_)
        if (e.mesh->contains(point)) return e.mesh.get();
    return meshes_.empty() ? nullptr : meshes_.front().mesh.get();
}

}  // namespace engine::nav
