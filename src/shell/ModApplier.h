#pragma once
// A player car's modifications: paint, wheel set, three upgrade levels and the extras. The
// car template carries one, so the garage car and the car driven in a level load the same
// stored state when they are created and apply it to their controller. Every change and
// every activation stores the state again under the car's key prefix (its object's name).

#include <string>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace vehicle {
class CarController;
}

namespace shell {
class ModApplier : public engine::Component {
public:
    static constexpr int kMaxLevel = 5;

    engine::Ref<vehicle::CarController> carController;
    /// The paint; loaded from the store (or the car's default colour) when created.
    engine::Color bodyColor = engine::Color::white();
    /// The renderer whose material `materialIndex` is painted.
    engine::Ref<engine::MeshRenderer> bodyRenderer;
    int materialIndex = 0;
    /// The wheel set fitted from the wheel catalogue; empty for the car's own wheels.
    engine::TemplateRef selectedWheel;
    int wheelIndex = 0;
    bool isSirenPurchased = false, isSirenAttached = false, isNOSPurchased = false, isTurboPurchased = false;
    /// The two siren-light groups, once built.
    engine::Ref<engine::SceneObject> attachedFrontSiren, attachedRearSiren;
    /// The controller's values as the template had them.
    double defMaxSpeed = 0, defHandling = 0, defMaxBrake = 0;
    /// The values reached at level 5; never below the controller's current value.
    double maxUpgradeSpeed = 220, maxUpgradeHandling = 4, maxUpgradeBrake = 4;

    int speedLevel() const { return speedLevel_; }
    int handlingLevel() const { return handlingLevel_; }
    int brakeLevel() const { return brakeLevel_; }
    void setSpeedLevel(int level) { speedLevel_ = level; }
    void setHandlingLevel(int level) { handlingLevel_ = level; }
    void setBrakeLevel(int level) { brakeLevel_ = level; }

    /// The car's key prefix: its object's name, e.g. "Playercar1(Clone)".
    std::string prefix() const;

    /// Applies the state to the controller and the car, then stores it.
    void updateStats();
    /// Builds the siren lights over the head and brake lights (once).
    void createSiren();
    /// Switches a bought siren on or off and stores the choice.
    void toggleSiren();
    /// Fits `selectedWheel`.
    void changeWheels();
    /// Sets the car on the ground under its first wheel.
    void checkGroundGap();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ModApplier>& t);
    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

private:
    void load();
    int speedLevel_ = 0, handlingLevel_ = 0, brakeLevel_ = 0;
    /// The template's engine torque, raised with the top speed.
    double defEngineTorque_ = 0;
    /// The wheel set on the car now, so a wheel set is fitted once, not on every store.
    engine::TemplateRef fittedWheel_;
};

}  // namespace shell
