#pragma once
// One wheel of a drivable car, on the same object as the engine's physics wheel. Every
// physics step it turns the controller's engine and gearbox state into motor torque,
// brake torque and (front wheels) a steering angle, and sets the tyre's grip from the
// ground under it.

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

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
    /// Camber of the model, degrees.
    double camber = 0;

    /// Ground speed estimate, km/h: rpm x radius / 2.9 x the car's vertical scale.
    double wheelSpeedKmh = 0;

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
    /// Suspension compression, 0..1, for placing the wheel model.
    double compression = 0;

    // The wheel's own operations, run from its physics step.
    void applyMotorTorque(double torque);
    void applyBrakeTorque(double brake);
    void applySteering();
    /// True above the car's top speed or with the engine off: no drive torque then.
    bool isOverTorque() const;

    // What the controller and the visuals read.
    engine::Wheel* physicsWheel() const { return wheelCollider.get(); }
    double rpm() const;
    double steerAngle() const;
    double brakeTorque() const;
    double motorTorque() const;
    /// Slips of the last step's ground contact; 0 in the air.
    double forwardSlip() const;
    double sidewaysSlip() const;

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onPhysicsStep() override;

private:
    enum class Position { Other, FrontLeft, FrontRight, RearLeft, RearRight, ExtraRear };
    Position position(const CarController& car) const;
    void updateFrictions(const CarController& car, Position where);
    void applyDriveTorque(CarController& car, Position where);
    void applyBrakes(CarController& car, Position where);

    // Which of the car's wheels this is, found at the first step (the car's wiring is fixed by then).
    Position position_ = Position::Other;
    bool positionKnown_ = false;
    // The ground under the wheel in the last step, to find its grip entry only when it changes.
    int groundLayer_ = -1;
    const void* groundEntry_ = nullptr;
};

}  // namespace vehicle
