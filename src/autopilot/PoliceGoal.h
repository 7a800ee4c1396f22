#pragma once
// What the autopilot minds in the police escape, beside the traffic: the police car. It is
// never more than 40 m behind and stops the car once it gets 10 m ahead, but it drives no
// faster than its own cap. The escape is lost only when traffic holds the car below that cap
// for a few seconds, so a car ahead slower than the police counts as one the autopilot cannot
// follow: it plans its way around such a car as around one it would run into. Speeds m/s.

#include "platform/engine.h"

namespace autopilot {

class PoliceGoal {
public:
    /// The slowest car worth following: the police car's cap where one chases, else 0.
    double slowestToFollow();

private:
    engine::Ref<engine::SceneObject> police_;
    bool searched_ = false;
};

}  // namespace autopilot
