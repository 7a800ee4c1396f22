#pragma once
// The police car of the police-escape level: an AI-driven car that wakes 8 s into the level,
// is brought back to 10 m behind the player whenever it falls more than 40 m behind, clears
// the traffic cars it runs into and, once it gets more than 10 m ahead of the player, turns
// across the player's path and stops the car, which loses the level.

#include <vector>

#include "platform/engine.h"

namespace levels {

class PoliceCar : public engine::Component {
public:
    /// Chase states.
    static constexpr int kChasing = 1, kAhead = 2, kCaught = 3;
    /// s of game time before the police car joins the chase.
    static constexpr double kWakeDelay = 8;
    /// m behind the player beyond which the police car is brought back, and where to.
    static constexpr double kFallBehind = 40;
    static constexpr double kSetDownBehind = 10;
    /// m the police car is lifted when set down, and the lane offset it is set down at.
    static constexpr double kSetDownLift = 3;
    static constexpr double kSetDownSide = 2;
    /// m ahead of the player at which the player is caught.
    static constexpr double kCatchLead = 10;
    /// s from the catch to the police car's engine stop.
    static constexpr double kEngineStopDelay = 1;

    std::vector<engine::Ref<engine::SceneObject>> playerCars;
    engine::Ref<engine::SceneObject> playerCar;
    /// Where the player was at the catch, 10 m ahead of the car.
    engine::Vec3 playerAtCatch;
    int chaseState = kChasing;
    bool awake = false;
    double movementSpeed = 1;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onLateFrame() override;
    void onContactEnter(const engine::Contact& contact) override;

    /// Joins the chase; scheduled kWakeDelay after the start.
    void wake();
    /// Switches the police car's engine off and ends the run; scheduled after the catch.
    void stopEngine();

    /// Whether `name` is one of the pooled traffic cars the police car clears off the road.
    static bool isTrafficCar(std::string_view name);

private:
    void findPlayer();
    void catchUp(engine::SceneObject& player);
    void stopPlayer(engine::SceneObject& player);
};

}  // namespace levels
