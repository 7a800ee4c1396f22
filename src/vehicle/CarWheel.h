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
    const VehicleSettings* settingsInstance = nullptr;
    const GroundMaterials* groundMaterialsInstance = nullptr;
    engine::Ref<engine::Wheel> _wheelCollider;
    engine::Ref<CarController> carController;
    engine::Ref<engine::PhysicsBody> rigid;
    /// Wheel components on this object and below it, without this one.
    std::vector<engine::Ref<CarWheel>> allWheelColliders;
    engine::Ref<engine::SceneObject> wheelModel;
    double wheelRotation = 0;  ///< degrees
    double camber = 0;         ///< degrees

    /// Ground speed estimate, km/h: rpm x radius / 2.9 x the car's vertical scale.
    double wheelRPMToSpeed = 0;

    double startSlipValue = 0.25;
    int lastSkidmark = -1;
    double wheelSlipAmountForward = 0;
    double wheelSlipAmountSideways = 0;
    double totalSlip = 0;

    engine::FrictionCurve forwardFrictionCurve;
    engine::FrictionCurve sidewaysFrictionCurve;

    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> audioClip;
    engine::Ref<engine::SceneObject> allWheelParticles;
    bool emission = false;

    /// Factor on the sideways stiffness; lowered only by the traction helper.
    double tractionHelpedSidewaysStiffness = 1;
    double minForwardStiffness = 0.75;
    double maxForwardStiffness = 1;
    double minSidewaysStiffness = 0.75;
    double maxSidewaysStiffness = 1;
    /// Suspension compression, for placing the wheel model.
    double compression = 0;

    // The wheel's own operations, run from its physics step.
    void ApplyMotorTorque(double torque);
    void ApplyBrakeTorque(double brake);
    void ApplySteering();
    /// True above the car's top speed or with the engine off: no drive torque then.
    bool OverTorque() const;

    // What the controller and the visuals read.
    engine::Wheel* physicsWheel() const { return _wheelCollider.get(); }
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
    void Frictions(const CarController& car, Position where);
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
