#pragma once
// Conversions between our vectors and Bullet's. Both are double precision and both
// quaternions rotate with q v q*, so the conversions are plain copies.

#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace engine {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vec3 p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

}  // namespace engine
