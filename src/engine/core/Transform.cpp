/*
 * Keeps local position, rotation and scale as the source values and derives the world values from
 * them on demand. Setters write the local values and flag the subtree through markDirty; a world
 * getter then runs updateWorld, which brings the parent chain up to date first. World setters
 * convert their argument into the parent's space, so they depend on the parent's current world
 * values.
 */
#include "engine/core/EngineState.h"

namespace engine {

// Descendants are flagged too, because their world values build on this one.
void Transform::markDirty() {
    changed_ = true;
    worldDirty_ = true;
    for (SceneObject* c : object_->children_) c->transform_.markDirty();
}

void Transform::updateWorld() const {
    if (!worldDirty_) return;
    const SceneObject* p = object_->parent_;
    if (p) {
        const Transform& pt = p->transform_;
        pt.updateWorld();
        worldRotation_ = pt.worldRotation_ * localRotation_;
        // With a parent at x = 10, scale 2 and no rotation, local x = 1 lands at 10 + 2 * 1 = 12.
        worldPosition_ = pt.worldPosition_ + pt.worldRotation_ * scale(pt.worldScale_, localPosition_);
        // Multiplied axis by axis, so the skew of a rotated child under an unevenly scaled parent
        // is not represented.
        worldScale_ = scale(pt.worldScale_, localScale_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    wrote();
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    wrote();
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    wroteScale();
    markDirty();
}
void Transform::setLocalPositionAndRotation(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    wrote();
    markDirty();
}

Vec3 Transform::position() const {
    updateWorld();
    return worldPosition_;
}
Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    updateWorld();
    return worldScale_;
}

namespace {
Vec3 safeDivide(Vec3 v, Vec3 s) {
    // An axis scaled to almost zero cannot be undone; it yields 0 instead of an infinite or
    // undefined coordinate.
    auto d = [](double a, double b) { return std::abs(b) > 1e-12 ? a / b : 0.0; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

void Transform::setPosition(Vec3 p) {
    if (const SceneObject* parent = object_->parent_) {
        const Transform& pt = parent->transform_;
        // Reverses updateWorld: remove the parent's position, then rotation, then scale. World x =
        // 12 under a parent at 10 with scale 2 gives local x = 1.
        localPosition_ = safeDivide(pt.rotation().inverse() * (p - pt.position()), pt.lossyScale());
    } else {
        localPosition_ = p;
    }
    wrote();
    markDirty();
}

void Transform::setRotation(Quat q) {
    if (const SceneObject* parent = object_->parent_)
        localRotation_ = (parent->transform_.rotation().inverse() * q).normalized();
    else
        localRotation_ = q.normalized();
    wrote();
    markDirty();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    // Both local values come from the parent's world values alone, so the subtree is
    // marked once for the two.
    if (const SceneObject* parent = object_->parent_) {
        const Transform& pt = parent->transform_;
        localPosition_ = safeDivide(pt.rotation().inverse() * (p - pt.position()), pt.lossyScale());
        localRotation_ = (pt.rotation().inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    wrote();
    markDirty();
}

Vec3 Transform::transformPoint(Vec3 local) const {
    updateWorld();
    return worldPosition_ + worldRotation_ * scale(worldScale_, local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    updateWorld();
    return safeDivide(worldRotation_.inverse() * (world - worldPosition_), worldScale_);
}

void Transform::translate(Vec3 delta, Space space) {
    // In Self space the delta is turned by the object's rotation but not scaled, so its length
    // stays in world units.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
    Quat r = Quat::euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, double degrees) {
    Quat r = Quat::angleAxis(degrees, axis);
    // Both position() and rotation() still give the old pose where they are read, as setPosition
    // leaves the rotation alone.
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Closer than 1e-9 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrLength() < 1e-18) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

}  // namespace engine
