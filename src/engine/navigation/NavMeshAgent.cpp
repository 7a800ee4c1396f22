#include <cmath>

#include "engine/core/Services.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/time.h"

namespace engine {

namespace {
/// How often a path is planned again from where the agent is now, s: the object may be
/// moved by someone else (a car carrying its navigator).
constexpr double kReplanInterval = 0.25;
/// A corner this close counts as passed, m.
constexpr double kCornerReach = 0.3;

const nav::NavMesh* meshAt(Vec3 point) {
    const nav::NavigationSystem* n = services().navigation;
    return n ? n->meshAt(point) : nullptr;
}
}  // namespace

void NavMeshAgent::describe(Fields& f) {
    f("radius", radius, atLeast(0));
    f("height", height, atLeast(0));
    f("speed", speed, atLeast(0));
    f("acceleration", acceleration, atLeast(0));
    f("stoppingDistance", stoppingDistance, atLeast(0));
    f("avoidancePriority", avoidancePriority);
    f("updatePosition", updatePosition);
}

bool NavMeshAgent::setDestination(Vec3 target) {
    destination_ = target;
    hasPath_ = true;
    replan();
    return hasPath_;
}

void NavMeshAgent::resetPath() {
    hasPath_ = false;
    corners_.clear();
    desiredVelocity_ = {};
}

void NavMeshAgent::warp(Vec3 position) {
    transform().setPosition(position);
    velocity_ = {};
    if (hasPath_) replan();
}

void NavMeshAgent::replan() {
    sinceReplan_ = 0;
    Vec3 from = transform().position();
    const nav::NavMesh* mesh = meshAt(from);
    if (!mesh || !mesh->findPath(from, destination_, corners_)) {
        corners_.clear();
        hasPath_ = false;
        return;
    }
    // The first corner is where the agent stood: it steers for the next one.
    if (corners_.size() > 1) corners_.erase(corners_.begin());
}

double NavMeshAgent::remainingDistance() const {
    if (!hasPath_ || corners_.empty()) return 0;
    Vec3 p = transform().position();
    double total = 0;
    for (const Vec3& c : corners_) {
        Vec3 d = c - p;
        d.y = 0;
        total += d.length();
        p = c;
    }
    return total;
}

void NavMeshAgent::onFrame() {
    double dt = Time::deltaTime();
    if (!hasPath_) {
        velocity_ = moveTowards(velocity_, Vec3{}, acceleration * dt);
        desiredVelocity_ = {};
    } else {
        sinceReplan_ += dt;
        if (sinceReplan_ >= kReplanInterval) replan();
    }
    if (hasPath_) {
        Vec3 p = transform().position();
        // Drop corners already reached, keeping the destination itself.
        while (corners_.size() > 1) {
            Vec3 d = corners_.front() - p;
            d.y = 0;
            if (d.length() > kCornerReach) break;
            corners_.erase(corners_.begin());
        }
        Vec3 toCorner = corners_.front() - p;
        toCorner.y = 0;
        double left = remainingDistance() - stoppingDistance;
        // Slow down so the agent can stop at the destination with its acceleration.
        double wanted = left <= 0 ? 0.0 : std::min(speed, std::sqrt(2.0 * acceleration * left));
        desiredVelocity_ = toCorner.length() > 1e-6 ? toCorner.normalized() * wanted : Vec3{};
        velocity_ = moveTowards(velocity_, desiredVelocity_, acceleration * dt);
    }
    if (updatePosition && velocity_.sqrLength() > 0) {
        Vec3 next = transform().position() + velocity_ * dt;
        if (const nav::NavMesh* mesh = meshAt(next)) {
            Vec3 onMesh;
            unsigned int poly;
            if (mesh->nearestPoint(next, {radius + 0.5, height, radius + 0.5}, onMesh, poly)) next = onMesh;
        }
        transform().setPosition(next);
    }
}

}  // namespace engine
