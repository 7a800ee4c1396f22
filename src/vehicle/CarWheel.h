#pragma once
// One wheel of a drivable car, on the same object as the engine's physics wheel. Every
// physics step the car hands it a command (motor torque, brake torque, the front wheels'
// steering angle, the handbrake's grip) that it gives the physics wheel, and it sets the
// tyre's grip from the ground under it. What the car needs back it reads from report()
// and the read-only accessors; the wheel never writes into the car.

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "vehicle/WheelCommand.h"

namespace vehicle {
class CarController;
class VehicleSettings;
class GroundMaterials;

class CarWheel : public engine::Component {
public:
    /// The shared settings and ground table, fetched at creation.
    const VehicleSettings* settingsInstance = nullptr;
    const GroundMaterials* groundMaterialsInstance = nullptr;
    /// The engine's physics wheel on the same object.
    engine::Ref<engine::Wheel> wheelCollider;
    /// The car this wheel belongs to, on a parent.
    engine::Ref<CarController> carController;
    /// The car's physics body.
    engine::Ref<engine::PhysicsBody> rigid;
    /// Wheel components on this object and below it, without this one.
    std::vector<engine::Ref<CarWheel>> wheelsBelow;
    /// The visible wheel, given by the car at creation.
    engine::Ref<engine::SceneObject> wheelModel;
    /// Spin angle of the model, degrees.
    double wheelRotation = 0;
    /// Camber of the model, degrees: its top leans in by this much on both sides.
    double camber = 0;

    /// Slip above which the tyre leaves marks and smoke (content only here).
    double startSlipValue = 0.25;
    /// Index of the last skid mark laid, -1 for none.
    int lastSkidmark = -1;
    /// Forward and sideways slip of the last step's ground contact, and |forward| + |sideways|; 0 in the air.
    double wheelSlipAmountForward = 0;
    double wheelSlipAmountSideways = 0;
    double totalSlip = 0;

    /// The tyre's friction curves as set up at creation; stiffness follows the ground.
    engine::FrictionCurve forwardFrictionCurve;
    engine::FrictionCurve sidewaysFrictionCurve;

    /// Tyre sound source and the ground's clip for it.
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> audioClip;
    /// Parent of the wheel's ground effects.
    engine::Ref<engine::SceneObject> allWheelParticles;
    /// The ground effects are emitting.
    bool emitting = false;

    /// Factor on the sideways stiffness; lowered only by the traction helper.
    double tractionHelpedSidewaysStiffness = 1;
    /// Stiffness range of the tyre (content only; the ground table sets the stiffness).
    double minForwardStiffness = 0.75;
    double maxForwardStiffness = 1;
    double minSidewaysStiffness = 0.75;
    double maxSidewaysStiffness = 1;

    /// Gives the physics wheel this step's command and sets the tyre's grip.
    void drive(const WheelCommand& command);
    /// Measures the wheel for this step's command, from its rpm and the car's vertical scale.
    void refreshReport(double carScaleY);
    const WheelReport& report() const { return report_; }
    /// The last command cut the drive: the car was above its top speed or its engine off.
    bool isOverTorque() const { return driveCut_; }

    // What the controller and the visuals read.
    engine::Wheel* physicsWheel() const { return wheelCollider.get(); }
    double rpm() const;
    double steerAngle() const;
    double brakeTorque() const;
    double motorTorque() const;
    /// Slips of the last step's ground contact; 0 in the air.
    double forwardSlip() const;
    double sidewaysSlip() const;

    /// Where the wheel model belongs now, in the world: at the physics wheel's centre on its
    /// suspension, turned by the steering, tilted by the camber and spun by wheelRotation.
    void modelPose(engine::Vec3& position, engine::Quat& rotation) const;

    void describe(engine::Fields& f) override;
    void onCreate() override;
    /// Turns and places the wheel model; only while frames are drawn.
    void onFrame() override;

private:
    void updateFrictions(double handbrakeGrip);

    void alignWheelModel();

    WheelReport report_;
    // The model's rotation in the wheel's frame as the template placed it (a mirrored
    // right-hand wheel, say), taken at the first alignment.
    engine::Quat modelRest_ = engine::Quat::identity();
    engine::Vec3 modelRestPosition_;
    bool modelRestTaken_ = false;
    bool modelMissing_ = false;
    bool driveCut_ = false;
    // The ground under the wheel in the last step, to find its grip entry only when it changes.
    int groundLayer_ = -1;
    const void* groundEntry_ = nullptr;
};

}  // namespace vehicle
