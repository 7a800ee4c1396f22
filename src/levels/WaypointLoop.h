#pragma once
// Drives its object around a loop of waypoints for ever with the navigation-mesh agent: the
// next waypoint becomes the destination once the agent is closer than `threshold` to the
// current one.

#include <vector>

#include "platform/engine.h"
#include "platform/navigation.h"

namespace levels {
class WaypointLoop : public engine::Component {
public:
    /// The first destination.
    engine::Ref<engine::SceneObject> goal;
    /// The agent that follows the waypoints.
    engine::Ref<engine::NavMeshAgent> agent;
    /// Index of the waypoint being approached.
    int currentWaypoint = 0;
    /// The loop, in order.
    std::vector<engine::Ref<engine::SceneObject>> waypoints;
    /// A waypoint counts as reached closer than this, m.
    double threshold = 15;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace levels
