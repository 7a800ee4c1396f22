#pragma once
// The lean of a car's visible body: it rolls into turns and pitches under acceleration and
// braking while the physics body stays rigid. Either the body hangs on a spring joint
// (the settings' `chassisJoint`), or this component turns it from the car's spin.

#include "platform/engine.h"
#include "platform/physics.h"

namespace vehicle {
class CarController;
class VehicleSettings;

class ChassisLean : public engine::Component {
public:
    /// The shared settings, fetched at start unless set before.
    const VehicleSettings* settingsInstance = nullptr;
    engine::Ref<CarController> carController;
    engine::Ref<engine::PhysicsBody> rigid;
    /// Pitch and roll strength, degrees per rad/s; copied from the controller every frame.
    double chassisVerticalLean = 4;
    double chassisHorizontalLean = 4;
    /// Current roll and pitch of the visible body, degrees, -5..5.
    double horizontalLean = 0;
    double verticalLean = 0;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onEnable() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void buildJoint();
    engine::Sequence reenableInterpolation(engine::Ref<engine::PhysicsBody> body);
    bool useJoint_ = false;
    bool started_ = false;
};

}  // namespace vehicle
