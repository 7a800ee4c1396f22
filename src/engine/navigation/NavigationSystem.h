#pragma once
// Navigation as an engine service: the meshes the surfaces built, and the look-up
// agents use to find the mesh under them. Takes no part in the frame itself.

#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace engine::nav {

class NavigationSystem final : public EngineSystem {
public:
    /// The mesh a surface built; replaces the surface's earlier one, or drops it when null.
    void setMesh(const NavMeshSurface* surface, std::unique_ptr<NavMesh> mesh);
    const NavMesh* meshOf(const NavMeshSurface* surface) const;
    /// The built mesh whose region holds `point`, else the first one built; nullptr when none.
    const NavMesh* meshAt(Vec3 point) const;

private:
    struct Entry {
        const NavMeshSurface* surface;
        std::unique_ptr<NavMesh> mesh;
    };
    std::vector<Entry> meshes_;  // in build order
};

}  // namespace engine::nav
