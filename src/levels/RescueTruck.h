#pragma once
// The rescue truck of the health levels. `TruckKeeper` keeps the truck waiting on the road
// ahead: once the player has passed it by more than 50 m it is put 2000 m ahead (1 m higher,
// so it drops onto the road). `TruckLoader` is the truck's loading trigger: the car the player
// spawned with, driven into it, is frozen and parked at the truck's loading point, and the
// truck takes over. The hand-back after the ride belongs to the mission rules.

#include <vector>

#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;
}

namespace levels {

class TruckKeeper : public engine::Component {
public:
    /// m the player may pass the truck by before it is moved, and how far ahead it goes.
    static constexpr double kLeftBehind = 50;
    static constexpr double kJumpAhead = 2000;
    /// m the truck is lifted at each move.
    static constexpr double kJumpLift = 1;

    engine::Ref<engine::SceneObject> truck;
    std::vector<engine::Ref<engine::SceneObject>> playerCars;
    engine::Ref<engine::SceneObject> playerCar;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onFrame() override;
};

class TruckLoader : public engine::Component {
public:
    /// The car the player spawned with, the truck, and where the car rides inside it.
    engine::Ref<engine::SceneObject> firstPlayer;
    engine::Ref<engine::SceneObject> secondPlayer;
    engine::Ref<engine::SceneObject> internalPoint;

    void describe(engine::Fields& f) override;
    void onEnable() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;

    void onPlayerSpawned(levelplay::PlayerHandler* player);

    /// Freezes `car` inside the truck and hands control to the truck.
    void load(engine::SceneObject& car);

private:
    engine::SubscriptionId spawned_ = 0;
};

/// Switches a car between driving and riding inside the truck: its body, colliders, controller
/// and player handler.
void setCarDriving(engine::SceneObject& car, bool driving);

}  // namespace levels
