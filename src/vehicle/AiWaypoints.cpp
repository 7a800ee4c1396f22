/*
 * Gives the AI driver its route points, from the list or else from this object's children, and
 * stores the brake zones' target speed.
 */
#include "vehicle/AiWaypoints.h"

namespace vehicle {
using namespace engine;

void AiWaypoints::describe(Fields& f) { f("waypoints", waypoints); }

int AiWaypoints::count() const {
    if (!waypoints.empty()) return static_cast<int>(waypoints.size());
    return object().childCount();
}

bool AiWaypoints::position(int i, Vec3& at) const {
    // Checked first, so neither source below is read out of range.
    if (i < 0 || i >= count()) return false;
    const SceneObject* point =
        waypoints.empty() ? object().child(i) : waypoints[static_cast<size_t>(i)].get();
    // A listed point can be gone; the output position is then left untouched.
    if (!point) return false;
    at = point->transform().position();
    return true;
}

AiWaypoints* AiWaypoints::find() { return findObjectOfType<AiWaypoints>(); }

void AiBrakeZone::describe(Fields& f) { f("targetSpeed", targetSpeed); }

}  // namespace vehicle
