// Light trails: points dropped as the object moves, fading over their lifetime.

#include "engine/render/RenderSystem.h"
#include "platform/time.h"

namespace engine {

void TrailRenderer::describe(Fields& f) {
    Renderer::describe(f);
    f("time", time, atLeast(0));
    f("startWidth", startWidth, atLeast(0));
    f("endWidth", endWidth, atLeast(0));
    f("startColor", startColor);
    f("endColor", endColor);
    f("emitting", emitting);
    f("minVertexDistance", minVertexDistance, atLeast(0));
}

void TrailRenderer::onEnable() {
    Renderer::onEnable();
    points_.reserve(256);
}

void TrailRenderer::onLateFrame() {
    const double now = Time::time();
    // Runs before the emitting test, so a trail that has stopped growing still fades out.
    std::erase_if(points_, [&](const Point& p) { return now - p.bornAt >= time; });
    if (!emitting) return;
    Vec3 here = transform().position();
    // Measured from the last dropped point, not from the last frame, so slow movement adds up:
    // with a spacing of 0.5 and 0.2 a frame, the third frame drops a point.
    if (points_.empty() || distance(points_.back().position, here) >= minVertexDistance) points_.push_back({here, now});
}

void TrailRenderer::clear() { points_.clear(); }

Bounds TrailRenderer::bounds() const {
    Bounds b{transform().position(), {}};
    // Starts from the object's own position, so the box also reaches from the newest point to the
    // object.
    for (const Point& p : points_) b.encapsulate(p.position);
    double w = std::max(startWidth, endWidth);
    // Adds the greater width to the full size, which is half a width on each side of the points.
    return {b.center, b.size() + Vec3{w, w, w}};
}

}  // namespace engine
