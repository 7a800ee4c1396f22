#pragma once
// The route the computer-driven cars of a scene follow: a list of points driven in order and
// then again from the first. The scene lists them, or leaves the list empty and hangs them
// below this object (a long straight route along the highway is a row of copies), in child
// order. A brake zone is a trigger volume that slows an AI car inside it to its target speed.

#include <vector>

#include "platform/engine.h"

namespace vehicle {

class AiWaypoints : public engine::Component {
public:
    /// The route, in order; empty to use the children of this object instead.
    std::vector<engine::Ref<engine::SceneObject>> waypoints;

    void describe(engine::Fields& f) override;

    /// Number of points on the route now.
    int count() const;
    /// World position of point i (0 <= i < count()); false when that point is gone.
    bool position(int i, engine::Vec3& at) const;
    /// The scene's route, or nullptr when it has none.
    static AiWaypoints* find();
};

class AiBrakeZone : public engine::Component {
public:
    /// Speed an AI car slows to inside the zone, km/h.
    double targetSpeed = 50;

    void describe(engine::Fields& f) override;
};

}  // namespace vehicle
