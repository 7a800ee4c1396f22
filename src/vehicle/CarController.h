#pragma once
// The drivable car: player car, race opponents, the police car, the rescue truck and the
// garage cars. One controller on the car's root object, one CarWheel per wheel
// below it.
//
// The car is tuned for a straight highway along +z with its centre line at x = 0: it keeps
// a minimum speed on its own, cannot brake below it, is steered back towards +z and held
// inside the road width. Speeds compared with `state.speed` are km/h; the physics body's
// velocities are m/s; distances m; angles degrees; times game seconds.
//
// What content sets is `tuning`, what the simulation changes every step is `state`; the
// driver's inputs and switches are plain fields. The work is done by the parts the
// controller owns: the engine, the gearbox, the sounds, the driving aids, the damage,
// the booster and resets, the keyboard driver and the drivetrain, which hands every wheel
// its command at the end of the physics step.

#include <array>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "kit/RunState.h"
#include "vehicle/BoosterAndResets.h"
#include "vehicle/CarDamage.h"
#include "vehicle/CarEngine.h"
#include "vehicle/CarSounds.h"
#include "vehicle/CarState.h"
#include "vehicle/CarTuning.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/DrivingAids.h"
#include "vehicle/Gearbox.h"
#include "vehicle/KeyboardDriving.h"
#include "vehicle/VehicleSettings.h"

namespace road {
class RoadPool;
}

namespace vehicle {
class CarWheel;

class CarController : public engine::Component {
public:
    using DriveLayout = vehicle::DriveLayout;
    using SteeringWheelRotateAround = vehicle::SteeringWheelRotateAround;
    using AudioType = vehicle::AudioType;
    enum class IndicatorsOn { Off, Right, Left, All };

    /// What the template sets.
    CarTuning tuning;
    /// What the simulation changes every step.
    CarState state;

    // ---- Driver inputs and switches ---------------------------------------------------
    /// The car accepts driver input; when false the inputs keep their last values.
    bool canControl = true;
    /// No drive torque reaches the wheels while false.
    bool engineRunning = false;
    /// Raw gas pedal, 0..1 (the on-screen controls may send up to 2); see effectiveGas().
    double gasInput = 0;
    /// Raw brake pedal, 0..1; reverse throttle with the automatic gearbox. See effectiveBrake().
    double brakeInput = 0;
    /// Raw steering, -1..1, negative = left; the on-screen controls may add up beyond 1.
    double steerInput = 0;
    /// Raw handbrake, 0..1; see effectiveHandbrake().
    double handbrakeInput = 0;
    /// Boost request, >= 1: 1 = none, 2.5 = full nitrous; see effectiveBoost().
    double boostInput = 1;
    /// Ignition, 0..1: 1 while the engine runs; the engine speed is multiplied by it.
    double fuelInput = 0;
    /// The keyboard reading holds the gas pedal down (1) whatever the keys say.
    bool permanentGas = false;
    /// Low-beam head lights switched on.
    bool lowBeamHeadLightsOn = false;
    /// High beam held; while true the horn (or the fitted siren) plays.
    bool highBeamHeadLightsOn = false;
    /// Neutral held: the clutch stays open and a gear change lands in neutral.
    bool neutralGear = false;
    /// Turn indicators switched on.
    IndicatorsOn indicatorsOn = IndicatorsOn::Off;
    /// Time the indicators have been ticking, s; the lamps blink on it.
    double indicatorTimer = 0;

    // ---- Wiring -------------------------------------------------------------------------
    mutable const VehicleSettings* settingsInstance = nullptr;
    /// The car's physics body, on the same object.
    engine::Ref<engine::PhysicsBody> rigid;
    /// True while an AI driver owns the inputs.
    bool externalController = false;
    /// Centre-of-mass marker; the body's centre of mass follows it every step.
    engine::Ref<engine::SceneObject> centreOfMass;
    /// The visible wheel models, turned and placed by their wheels.
    engine::Ref<engine::SceneObject> frontLeftWheelTransform, frontRightWheelTransform;
    engine::Ref<engine::SceneObject> rearLeftWheelTransform, rearRightWheelTransform;
    /// The four wheels the model drives, brakes and steers.
    engine::Ref<CarWheel> frontLeftWheel, frontRightWheel;
    engine::Ref<CarWheel> rearLeftWheel, rearRightWheel;
    /// Every wheel below the car, found at creation.
    std::vector<engine::Ref<CarWheel>> allWheels;
    /// Further rear axles (trucks): models and wheels, pairwise.
    std::vector<engine::Ref<engine::SceneObject>> extraRearWheelTransforms;
    std::vector<engine::Ref<CarWheel>> extraRearWheels;
    /// The cockpit steering wheel model, turned with the front wheels.
    engine::Ref<engine::SceneObject> steeringWheel;
    /// Its rest pose, local; taken from the model on the first turn.
    engine::Quat steeringWheelRestRotation = engine::Quat::identity();
    /// The visible body that leans (see ChassisLean).
    engine::Ref<engine::SceneObject> chassis;
    /// The level's road, found at creation; without one the highway rules are off.
    engine::Ref<road::RoadPool> roadPool;

    // ---- The parts doing the work ---------------------------------------------------------
    CarEngine carEngine;
    Gearbox gearbox;
    CarSounds sounds;
    DrivingAids aids;
    CarDamage damage;
    BoosterAndResets resets;
    KeyboardDriving keyboard;
    Drivetrain drivetrain;

    /// True while a booster runs on any car; a crash then opens no revive offer.
    static inline engine::ClassField<bool> boosterIsOn{false};

    /// A player car (not AI driven) came into the scene, at the end of its first frame.
    static inline engine::Event<CarController*> playerCarSpawned;
    /// A car was destroyed (any car: the scene manager drops it from its list).
    static inline engine::Event<CarController*> playerCarDestroyed;
    /// The active player car hit something at least minimumCollisionForce hard.
    static inline engine::Event<CarController*, const engine::Contact&> playerCarCollision;

    // ---- Derived properties -------------------------------------------------------------
    /// The shared settings, fetched once; a car cannot run without them.
    const VehicleSettings& settings() const;
    bool isAiDriven() const { return externalController; }
    bool runEngineAtAwake() const { return settings().runEngineAtAwake; }
    bool autoReverse() const { return settings().autoReverse; }
    bool automaticGear() const { return settings().useAutomaticGear; }
    const std::vector<ClipRef>& gearShiftingClips() const { return settings().gearShiftingClips; }
    const std::vector<ClipRef>& crashClips() const { return settings().crashClips; }
    const ClipRef& reversingClip() const { return settings().reversingClip; }
    const ClipRef& windClip() const { return settings().windClip; }
    const ClipRef& brakeClip() const { return settings().brakeClip; }
    const ClipRef& nitrousClip() const { return settings().nitrousClip; }
    const ClipRef& turboClip() const { return settings().turboClip; }
    const ClipRef& blowClip() const { return settings().turboClip; }
    const engine::TemplateRef& contactSparkle() const { return settings().contactParticles; }
    ClipRef sirenClip() const;

    /// Gas the engine gets, 0..1: none without ignition, while shifting or cut; the brake
    /// pedal when reversing with the automatic gearbox; plus the automatic minimum gas.
    double effectiveGas() const;
    /// Brake the wheels get, 0..1: none at or below the minimum speed; the gas pedal when
    /// reversing with the automatic gearbox.
    double effectiveBrake() const;
    /// Boost factor the drive gets: boostInput with nitrous left and at least half gas, else 1.
    double effectiveBoost() const;
    /// Handbrake the wheels get, 0..1: none below the minimum speed.
    double effectiveHandbrake() const;

    // ---- Operations -----------------------------------------------------------------------
    void startEngine();
    void startEngine(bool instantStart);
    /// The engine-start sequence: running from its second 1 on; never cancelled.
    engine::Sequence startEngineDelayed();
    void killEngine();
    void killOrStartEngine();
    void setEngine(bool engineState);
    void setCanControl(bool state) { canControl = state; }
    void loadControllerType();
    void resetRewarded() { resets.resetRewarded(*this); }
    void resetOwn() { resets.resetOwn(*this); }
    void generateBooster() { resets.start(*this); }
    void boosterOff() { resets.end(*this); }
    void gearShiftUp() { gearbox.shiftUp(*this); }
    void gearShiftDown() { gearbox.shiftDown(*this); }
    /// A gear change of gearShiftingDelay seconds; gear -1 is reverse.
    void changeGear(int gear) { gearbox.changeGear(*this, gear); }
    /// Rebuilds the gear tables when totalGears, maxSpeed or gearShiftingThreshold changed.
    void setTorqueCurves() { gearbox.rebuildTables(*this); }
    /// Stops the engine and the ignition when the tank has run dry.
    void stopEngineIfTankEmpty();

    // ---- Engine callbacks -----------------------------------------------------------------
    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onContactEnter(const engine::Contact& contact) override;

    /// The physics step length in use, s.
    static double step() { return engine::Time::fixedDeltaTime(); }
    /// The car's forward velocity, m/s (local z).
    double forwardVelocity() const;
    /// The front-left wheel's steering angle, degrees (0 without the wheel).
    double frontLeftSteerAngle() const;
    /// The level's run state, found with the road pool when the car is created.
    kit::RunState* runState() const { return runState_.get(); }

private:
    engine::Sequence announcePlayerSpawned();
    void turnSteeringWheel();
    void frameValues();

    engine::Ref<kit::RunState> runState_;
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::CarController::IndicatorsOn> {
    static constexpr std::array names{"Off", "Right", "Left", "All"};
};
