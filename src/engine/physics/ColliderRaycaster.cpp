#include "engine/physics/ColliderRaycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "platform/object.h"

namespace engine {

namespace {

// Slab test of a ray against a box centred at its frame's origin. A ray that starts
// inside the box does not hit it (a car's rays do not see the car they start in).
bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& dir,
            double length, double& t, btVector3& normal) {
    const btVector3 o = pose.invXform(from);
    const btVector3 d = pose.getBasis().transpose() * dir;
    double tMin = 0, tMax = length;
    int axis = -1;
    double side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-15) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        double inv = 1.0 / d[i];
        double t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
        double s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tMin) tMin = t1, axis = i, side = s;
        if (t2 < tMax) tMax = t2;
        if (tMin > tMax) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = pose.getBasis() * n;
    t = tMin;
    return true;
}

// userIndex of a Bullet object: > 0 a collider slot (static collider or trigger),
// < 0 minus a body slot (a body's compound). userIndex2: the owning body slot, 0 = static.
struct RayQuery final : btBroadphaseRayCallback {
    const BodyTable* bodies;
    const ColliderTable* colliders;
    btVector3 from, to, dir;
    double length;
    LayerMask mask;
    bool hitTriggers;
    int ignoreBody;
    double best;  // distance of the nearest hit so far
    uint32_t collider = 0;
    btVector3 normal;

    void shape(const btCollisionObject& o, const btCollisionShape& s, const btTransform& pose, uint32_t slot) {
        const ColliderEntry& e = (*colliders)[slot];
        // A collider switched off since the last step is still in its body's compound
        // shape until the next rebuild: it is gone for ray casts already.
        if (!e.collider) return;
        if (!((mask >> e.collider->object().layer()) & 1u)) return;
        double t;
        btVector3 n;
        if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!rayBox(pose, static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin(), from, dir, best, t, n)) return;
        } else {
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btCollisionObjectWrapper wrap(nullptr, &s, &o, pose, -1, -1);
            btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to), &wrap, cb);
            if (!cb.hasHit()) return;
            t = cb.m_closestHitFraction * length;
            n = cb.m_hitNormalWorld;
            if (t >= best) return;
        }
        best = t;
        collider = slot;
        normal = n;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody && o->getUserIndex2() == ignoreBody) return true;
        if (!hitTriggers && !o->hasContactResponse()) return true;
        const int ui = o->getUserIndex();
        if (ui > 0) {
            shape(*o, *o->getCollisionShape(), o->getWorldTransform(), static_cast<uint32_t>(ui));
        } else if (ui < 0) {
            const BodyEntry& b = (*bodies)[static_cast<uint32_t>(-ui)];
            if (b.solids.empty()) return true;
            const int children = std::min(b.compound->getNumChildShapes(), static_cast<int>(b.solids.size()));
            for (int i = 0; i < children; ++i)
                shape(*o, *b.compound->getChildShape(i), o->getWorldTransform() * b.compound->getChildTransform(i),
                      b.solids[static_cast<size_t>(i)]);
        }
        // Later candidates need only be searched up to the nearest hit.
        m_lambda_max = best / length;
        return true;
    }
};

}  // namespace

bool ColliderRaycaster::cast(btBroadphaseInterface& broadphase, Vec3 origin, Vec3 dir, double maxDistance,
                             LayerMask mask, bool hitTriggers, uint32_t ignoreBody, RaycastHit* hit) const {
    RayQuery q;
    q.bodies = &bodies_;
    q.colliders = &colliders_;
    q.from = toBt(origin);
    q.dir = toBt(dir);
    q.to = toBt(origin + dir * maxDistance);
    q.length = maxDistance;
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    q.ignoreBody = static_cast<int>(ignoreBody);
    q.best = maxDistance;
    btVector3 d = q.to - q.from;
    for (int i = 0; i < 3; ++i) q.m_rayDirectionInverse[i] = d[i] == 0.0 ? BT_LARGE_FLOAT : 1.0 / d[i];
    for (int i = 0; i < 3; ++i) q.m_signs[i] = q.m_rayDirectionInverse[i] < 0.0;
    q.m_lambda_max = 1.0;
    broadphase.rayTest(q.from, q.to, q);
    if (!q.collider) return false;
    if (hit) {
        const ColliderEntry& e = colliders_[q.collider];
        hit->distance = q.best;
        hit->point = origin + dir * q.best;
        hit->normal = fromBt(q.normal).normalized();
        hit->collider = e.collider;
        hit->body = e.body ? bodies_[e.body].body : nullptr;
    }
    return true;
}

}  // namespace engine
