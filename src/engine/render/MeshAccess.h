#pragma once
// Direct access to a mesh's arrays for the loaders, which fill many at once.

#include "platform/rendering.h"

namespace engine {

struct MeshAccess {
    static std::vector<Vec3>& vertices(Mesh& m) { return m.vertices_; }
    static std::vector<Vec3>& normals(Mesh& m) { return m.normals_; }
    static std::vector<Vec4>& tangents(Mesh& m) { return m.tangents_; }
    static std::vector<Color>& colors(Mesh& m) { return m.colors_; }
    static std::vector<Vec2>& uv(Mesh& m) { return m.uv_; }
    static std::vector<int>& triangles(Mesh& m) { return m.triangles_; }
    static std::vector<Mesh::SubMesh>& subMeshes(Mesh& m) { return m.subMeshes_; }
    static std::vector<std::shared_ptr<Material>>& materials(Mesh& m) { return m.modelMaterials_; }
    static void finish(Mesh& m) {
        m.recalculateBounds();
        m.touched();
    }
};

}  // namespace engine
