/*
 * Turns a box, sphere, capsule or mesh collider into the Bullet shape that stands for it.
 * ShapeKey::of takes a snapshot of the settings and the object's scale; build stores that snapshot
 * first and works from it, so a later comparison tells whether the shape is out of date. A mesh
 * shape reads its vertices and indices from buffers in the binding.
 */
#include "engine/physics/ShapeBinding.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"

namespace engine {

// Fields the shape doesn't use keep their defaults, so they can't make two keys of one kind
// differ. A mesh is compared by its version alone: new vertices under the same version go unseen.
ShapeKey ShapeKey::of(const Collider& c) {
    ShapeKey k;
    k.shape = c.shape();
    k.scale = c.object().transform().lossyScale();
    switch (c.shape()) {
        case ColliderShape::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case ColliderShape::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case ColliderShape::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            k.direction = s.direction;
            break;
        }
        case ColliderShape::Mesh: k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion_; break;
    }
    return k;
}

void ShapeBinding::build(const Collider& c) {
    key = ShapeKey::of(c);
    const Vec3 sc{std::abs(key.scale.x), std::abs(key.scale.y), std::abs(key.scale.z)};
    // A sphere can't stretch, so the largest axis scale sets its radius: 0.5 under scale (1, 2, 3)
    // gives 1.5.
    const double maxScale = std::max({sc.x, sc.y, sc.z});
    meshInterface.reset();
    switch (c.shape()) {
        case ColliderShape::Box: {
            // Bullet wants half extents: size 2 under scale 3 gives 3.
            Vec3 h = scale(key.size, sc) * 0.5;
            auto box = std::make_unique<btBoxShape>(btVector3(std::max(h.x, 1e-4), std::max(h.y, 1e-4), std::max(h.z, 1e-4)));
            // Bullet's default margin would round a box's edges by 4 cm: keep boxes sharp.
            box->setMargin(std::min({0.04, h.x * 0.1, h.y * 0.1, h.z * 0.1}));
            bullet = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            bullet = std::make_unique<btSphereShape>(std::max(key.radius * maxScale, 1e-4));
            break;
        case ColliderShape::Capsule: {
            int axis = std::clamp(key.direction, 0, 2);
            double axisScale = axis == 0 ? sc.x : axis == 1 ? sc.y : sc.z;
            double otherScale = axis == 0 ? std::max(sc.y, sc.z) : axis == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
            double r = std::max(key.radius * otherScale, 1e-4);
            // The collider's height includes both caps, Bullet's doesn't: height 2 with radius 0.5
            // leaves a cylinder of 1. A height below the two caps gives 0, a sphere.
            double cyl = std::max(key.height * axisScale - 2.0 * r, 0.0);
            if (axis == 0) bullet = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1) bullet = std::make_unique<btCapsuleShape>(r, cyl);
            else bullet = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ColliderShape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            size_t tris = m.triangles.size() / 3;
            bool valid = tris > 0;
            // One index out of range rejects the whole mesh.
            for (uint32_t i : m.triangles) valid = valid && i < m.vertices.size();
            if (!valid) {
                if (!m.triangles.empty() || !m.mesh.empty())
                    logLine("MeshCollider on ", c.object().name(), ": no usable triangles; the collider is empty");
                // The key is already stored, so fits() accepts the empty shape and the message
                // waits for the next rebuild.
                bullet = std::make_unique<btEmptyShape>();
                break;
            }
            meshVertices.resize(m.vertices.size() * 3);
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                // The signed scale is used here, so a mirrored object gets a mirrored mesh.
                Vec3 v = scale(m.vertices[i], key.scale);
                meshVertices[i * 3] = v.x;
                meshVertices[i * 3 + 1] = v.y;
                meshVertices[i * 3 + 2] = v.z;
            }
            // Leftover indices are dropped: 7 indices give 2 triangles and 6 are copied.
            meshIndices.assign(m.triangles.begin(), m.triangles.begin() + static_cast<long>(tris * 3));
            meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(tris), meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(m.vertices.size()), meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            bullet = std::make_unique<btBvhTriangleMeshShape>(meshInterface.get(), true);
            break;
        }
    }
}

}  // namespace engine
