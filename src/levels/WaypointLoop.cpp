/*
 * Steps an agent through a circular list, setting a new destination only when a waypoint is
 * reached rather than on every frame.
 */
#include "levels/WaypointLoop.h"

#include <algorithm>

namespace levels {
using namespace engine;

void WaypointLoop::describe(Fields& f) {
    f("goal", goal);
    f("agent", agent);
    f("currentWaypoint", currentWaypoint);
    f("Waypoints", waypoints);
    f("threshold", threshold);
}

void WaypointLoop::onFirstFrame() {
    NavMeshAgent* own = getComponent<NavMeshAgent>();
    if (const SceneObject* first = goal.get(); own && first) own->setDestination(first->transform().position());
}

void WaypointLoop::onFrame() {
    NavMeshAgent* a = agent.get();
    if (!a || waypoints.empty()) return;
    // The index is also a described field, so it may not fit the list: with 4 waypoints, 9 becomes
    // 3 and -1 becomes 0.
    currentWaypoint = std::clamp(currentWaypoint, 0, static_cast<int>(waypoints.size()) - 1);
    const SceneObject* current = waypoints[static_cast<size_t>(currentWaypoint)].get();
    if (!current) return;
    if ((a->transform().position() - current->transform().position()).length() >= threshold) return;

    currentWaypoint += 1;
    // With 4 waypoints, reaching index 3 gives 4, which wraps to 0.
    if (currentWaypoint == static_cast<int>(waypoints.size())) currentWaypoint = 0;
    if (const SceneObject* next = waypoints[static_cast<size_t>(currentWaypoint)].get())
        a->setDestination(next->transform().position());
}

}  // namespace levels
