#pragma once
// One per scene: which car is the active player vehicle, the list of all cars, and on
// level 5 the hand-over of the player role between the rescue truck and the player's car.

#include <array>
#include <vector>

#include "platform/engine.h"
#include "platform/rendering.h"

class VMX_CarControllerV3;
class VMX_UIDashboardDisplay;

class VMX_SceneManager : public engine::Component {
public:
    enum class RecordMode { Neutral, Play, Record };

    engine::Ref<VMX_CarControllerV3> activePlayerVehicle;
    /// The scene's driving HUD.
    engine::Ref<VMX_UIDashboardDisplay> activePlayerCanvas;
    engine::Ref<engine::Camera> activeMainCamera;
    engine::Ref<engine::SceneObject> truckTT__;
    /// Every car that announces itself becomes the active player vehicle in turn.
    bool registerFirstVehicleAsPlayer = true;
    bool disableUIWhenNoPlayerVehicle = false;
    RecordMode recordMode = RecordMode::Neutral;
    /// The time scale to return to after slow motion.
    double orgTimeScale = 1;
    std::vector<engine::Ref<VMX_CarControllerV3>> allVehicles;

    /// The manager of the current scene; made on an object "_VMXSceneManager" when the
    /// scene has none.
    static VMX_SceneManager* Instance();

    void SetPlayer(VMX_CarControllerV3* playerVehicle);
    void SetPlayer(VMX_CarControllerV3* playerVehicle, bool isControllable);
    void SetPlayer(VMX_CarControllerV3* playerVehicle, bool isControllable, bool engineState);
    void DeRegisterPlayer();
    void CheckCanvas();

    void VMX_CarControllerV3_OnVMXSpawned(VMX_CarControllerV3* VMX);
    void VMX_CarControllerV3_OnVMXPlayerDestroyed(VMX_CarControllerV3* VMX);

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    static inline engine::ClassField<engine::Ref<VMX_SceneManager>> instance_{};
    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId destroyedSubscription_ = 0;
    /// Level 5's rescue truck, found by name once and again only when it goes away.
    engine::Ref<engine::SceneObject> truck_;
};

template <>
struct engine::EnumNames<VMX_SceneManager::RecordMode> {
    static constexpr std::array names{"Neutral", "Play", "Record"};
};
