#pragma once
// Which pairs of Bullet objects Bullet should look at: never two parts of one body or two
// statics, never layers set to pass through each other, and for solid pairs only those
// with a dynamic body on one side. Asked by Bullet's broadphase for every new pair.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>

namespace engine {

class CollisionFilter final : public btOverlapFilterCallback {
public:
    /// Layers 0-31; others are ignored.
    void setIgnoreLayers(int a, int b, bool ignore);
    bool ignoresLayers(int a, int b) const;
    void clear() { ignoreMask_.fill(0); }

    bool shouldCollide(const btCollisionObject& a, const btCollisionObject& b) const;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return shouldCollide(*static_cast<btCollisionObject*>(a->m_clientObject),
                             *static_cast<btCollisionObject*>(b->m_clientObject));
    }

private:
    std::array<uint32_t, 32> ignoreMask_{};  // bit b of entry a: layers a and b pass through each other
};

}  // namespace engine
