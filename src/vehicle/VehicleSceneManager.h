#pragma once
// One per scene: which car is the active player vehicle, the list of all cars, and on
// level 5 the hand-over of the player role between the rescue truck and the player's car.

#include <array>
#include <vector>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace vehicle {
class CarController;

class VehicleSceneManager : public engine::Component {
public:
    enum class RecordMode { Neutral, Play, Record };

    engine::Ref<CarController> activePlayerVehicle;
    engine::Ref<engine::Camera> activeMainCamera;
    /// Content slot for level 5's rescue truck; the manager finds the truck by name instead.
    engine::Ref<engine::SceneObject> rescueTruck;
    /// Every car that announces itself becomes the active player vehicle in turn.
    bool registerFirstVehicleAsPlayer = true;
    /// The scene's driving HUD shows only while a player vehicle is active (the HUD reads it).
    bool disableUIWhenNoPlayerVehicle = false;
    RecordMode recordMode = RecordMode::Neutral;
    /// The time scale to return to after slow motion.
    double normalTimeScale = 1;
    std::vector<engine::Ref<CarController>> allVehicles;

    /// The manager of the current scene; made on an object "_VMXSceneManager" when the
    /// scene has none.
    static VehicleSceneManager* instance();
    /// The manager of the current scene when it has one; never makes one.
    static VehicleSceneManager* existing();

    void setPlayer(CarController* playerVehicle);
    void setPlayer(CarController* playerVehicle, bool isControllable);
    void setPlayer(CarController* playerVehicle, bool isControllable, bool engineState);
    void deregisterPlayer();

    void onCarSpawned(CarController* car);
    void onCarDestroyed(CarController* car);

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    static inline engine::ClassField<engine::Ref<VehicleSceneManager>> instance_{};
    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId destroyedSubscription_ = 0;
    /// Level 5's rescue truck, found by name once and again only when it goes away.
    engine::Ref<engine::SceneObject> truck_;
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::VehicleSceneManager::RecordMode> {
    static constexpr std::array names{"Neutral", "Play", "Record"};
};
