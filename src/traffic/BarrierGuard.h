#pragma once
// A trigger volume along one edge of the highway that keeps the player's car off the
// barrier: while the car is inside, it is pushed back towards the road and its sideways
// drift and turning are cancelled, so it runs along the edge. Traffic and opponents pass
// through untouched.

#include <array>

#include "platform/engine.h"
#include "platform/physics.h"

namespace traffic {
class BarrierGuard : public engine::Component {
public:
    enum class CollisionSide { Left, Right };

    /// Push towards the road, m/s^2, whatever the car's mass.
    static constexpr double kPushAcceleration = 100;

    /// The road edge this volume guards; set in the road template.
    CollisionSide collisionSide = CollisionSide::Left;
    /// The player car's body, found when it first enters and kept.
    engine::Ref<engine::PhysicsBody> playerBody;

    void describe(engine::Fields& f) override;
    void onTriggerStay(engine::Collider& col) override;
};

}  // namespace traffic

template <>
struct engine::EnumNames<traffic::BarrierGuard::CollisionSide> {
    static constexpr std::array names{"Left", "Right"};
};
