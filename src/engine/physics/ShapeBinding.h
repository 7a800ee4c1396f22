#pragma once
// A collider's Bullet shape: built from the collider's settings and its object's scale,
// and built again only when those change.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics.h"

class btTriangleIndexVertexArray;

namespace engine {

/// What a collider's Bullet shape was built from; a difference means a rebuild.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center, size, scale;
    double radius = 0, height = 0;
    int direction = 0;
    uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;

    /// The key of the collider as it is now.
    static ShapeKey of(const Collider& c);
    /// Whether the collider's own settings are still the ones of this key: with its scale
    /// known not to have changed, the same as `of(c) == *this`.
    bool sameSettings(const Collider& c) const;
    /// Where the shape's centre sits in the collider object's frame, after its scale, m.
    /// A mesh carries its own positions, so it has none.
    Vec3 scaledCenter() const { return shape == ColliderShape::Mesh ? Vec3{} : engine::scale(center, scale); }
};

// Inline: the per-step sync asks it of every collider.
inline bool ShapeKey::sameSettings(const Collider& c) const {
    if (c.shape() != shape) return false;
    switch (shape) {
        case ColliderShape::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            return b.center == center && b.size == size;
        }
        case ColliderShape::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            return s.center == center && s.radius == radius;
        }
        case ColliderShape::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            return s.center == center && s.radius == radius && s.height == height && s.direction == direction;
        }
        case ColliderShape::Mesh: return static_cast<const MeshCollider&>(c).meshVersion_ == meshVersion;
    }
    return false;
}

struct ShapeBinding {
    ShapeKey key;
    std::unique_ptr<btCollisionShape> bullet;
    // A mesh shape points into these, so they live as long as it does.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;

    /// True when the shape is built and still matches the collider.
    bool fits(const Collider& c) const { return bullet && key == ShapeKey::of(c); }
    /// (Re)builds the shape from the collider's current settings.
    void build(const Collider& c);
};

}  // namespace engine
