#pragma once
// The drivable car: player car, race opponents, the police car, the rescue truck and the
// garage cars. One controller on the car's root object, one CarWheel per wheel
// below it.
//
// The car is tuned for a straight highway along +z with its centre line at x = 0: it keeps
// a minimum speed on its own, cannot brake below it, is steered back towards +z and held
// inside the road width. Speeds compared with `speed` are km/h; the physics body's
// velocities are m/s; distances m; angles degrees; times game seconds.
//
// The work is split by concern: lifecycle and operations (CarController.cpp), engine
// and clutch (CarController_Engine.cpp), gearbox (_Gearbox), sounds (_Sound),
// keyboard (_Input), resets and booster (_Resets), contacts and damage (_Damage) and the
// driving aids (_Aids).

#include <array>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "kit/RunState.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/TorqueCurve.h"

namespace engine {
class MeshFilter;
class ParticleSystem;
}

namespace road {
class RoadPool;
}

namespace vehicle {
class CarWheel;

class CarController : public engine::Component {
public:
    enum class WheelType { FWD, RWD, AWD, BIASED };
    enum class SteeringWheelRotateAround { XAxis, YAxis, ZAxis };
    enum class AudioType { OneSource, TwoSource, ThreeSource, Off };
    enum class IndicatorsOn { Off, Right, Left, All };

    // ---- Interface fields ------------------------------------------------------------
    /// The car accepts driver input; when false the inputs keep their last values.
    bool canControl = true;
    /// No drive torque reaches the wheels while false.
    bool engineRunning = false;
    /// |body velocity| x 3.6, km/h, recomputed every physics step. Read-only for others.
    double speed = 0;
    /// Top speed, km/h: no drive torque above it; it also scales the gear table.
    double maxspeed = 220;
    /// Base drive torque of a driven wheel, N m (halved for AWD and BIASED).
    double engineTorque = 2000;
    double minEngineRPM = 1000;
    /// Rev limit; the engine runs up to 1.1 x this.
    double maxEngineRPM = 7000;
    /// How fast the engine speed may change, x 100 rpm per physics step.
    double engineInertia = 1;
    double gasInput = 0;        ///< 0..1
    double brakeInput = 0;      ///< 0..1; reverse throttle with the automatic gearbox
    double steerInput = 0;      ///< -1..1, negative = left
    double handbrakeInput = 0;  ///< 0..1
    double boostInput = 1;      ///< >= 1; 1 = no boost, 2.5 = boost requested
    double fuelInput = 0;       ///< ignition: 1 while the engine runs
    bool permanentGas = false;
    bool lowBeamHeadLightsOn = false;
    /// While true the horn (or the fitted siren) plays.
    bool highBeamHeadLightsOn = false;
    /// Mesh deformation, contact sparks and crash sound on contacts.
    bool useDamage = true;
    /// Highway minimum speed, km/h: automatic gas below it, no brake or handbrake at or below it.
    double minimumSpeed = 20;
    bool useHelpersForHighway = true;
    /// Steer helper strength, 0..10.
    double highwaySteeringHelper = 4;
    /// Extra deceleration per unit of brake input, m/s^2.
    double highwayBrakingHelper = 4;
    /// Centre-of-mass marker; the body's centre of mass follows it every step.
    engine::Ref<engine::SceneObject> COM;
    /// 0 = first gear (also while reversing).
    int currentGear = 0;
    /// 1 forward, -1 reverse, 0 neutral.
    int direction = 1;
    bool NGear = false;
    bool useNOS = false;
    /// Nitrous amount, used while above 5, regenerates up to 100.
    double NoS = 100;

    // ---- Wiring -----------------------------------------------------------------------
    mutable const VehicleSettings* settingsInstance = nullptr;
    engine::Ref<engine::PhysicsBody> rigid;
    bool isSleeping = false;
    /// True while an AI driver owns the inputs.
    bool externalController = false;
    engine::Ref<engine::SceneObject> FrontLeftWheelTransform, FrontRightWheelTransform;
    engine::Ref<engine::SceneObject> RearLeftWheelTransform, RearRightWheelTransform;
    engine::Ref<CarWheel> FrontLeftWheelCollider, FrontRightWheelCollider;
    engine::Ref<CarWheel> RearLeftWheelCollider, RearRightWheelCollider;
    std::vector<engine::Ref<CarWheel>> allWheelColliders;
    std::vector<engine::Ref<engine::SceneObject>> ExtraRearWheelsTransform;
    std::vector<engine::Ref<CarWheel>> ExtraRearWheelsCollider;
    bool applyEngineTorqueToExtraRearWheelColliders = true;
    engine::Ref<engine::SceneObject> SteeringWheel;
    engine::Quat orgSteeringWheelRot = engine::Quat::identity();
    SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
    double steeringWheelAngleMultiplier = 3;
    WheelType driveLayout = WheelType::RWD;
    /// Share of the drive torque on the rear axle with BIASED drive, percent.
    double biasedWheelTorque = 100;

    // ---- Engine and gearbox -------------------------------------------------------------
    bool semiAutomaticGear = false;
    bool canGoReverseNow = false;
    std::vector<TorqueCurve> engineTorqueCurve;
    /// Speed at which the automatic gearbox leaves each gear upwards, km/h (totalGears - 1).
    std::vector<double> targetSpeedForGear;
    /// Top speed of each gear, km/h (totalGears).
    std::vector<double> maxSpeedForGear;
    /// Brake torque of a front wheel at full brake, N m.
    double brakeTorque = 5000;
    bool useRevLimiter = false;
    bool useExhaustFlame = false;
    bool useClutchMarginAtFirstGear = false;
    /// Steering lock, degrees; shrinks towards `highspeedsteerAngle` with speed.
    double steerAngle = 20;
    double highspeedsteerAngle = 15;
    double highspeedsteerAngleAtspeed = 250;  ///< km/h
    double antiRollFrontHorizontal = 5000;    ///< N per unit of travel difference
    double antiRollRearHorizontal = 5000;
    double antiRollVertical = 0;
    double downForce = 25;
    double orgMaxSpeed = 0;
    double resetTime = 0;  ///< s
    double orgSteerAngle = 0;
    bool useFuelConsumption = false;
    double fuelTankCapacity = 62;  ///< l
    double fuelTank = 62;          ///< l
    double fuelConsumptionRate = 0.1;
    bool useEngineHeat = false;
    double engineHeat = 15;  ///< degrees C
    double engineCoolingWaterThreshold = 60;
    double engineHeatRate = 1;
    double engineCoolRate = 1;
    int totalGears = 6;
    double gearShiftingDelay = 0.35;  ///< s
    double gearShiftingThreshold = 0.85;
    double clutchInertia = 0.25;
    double orgGearShiftingThreshold = 0;
    bool changingGear = false;
    double launched = 0;
    bool autoGenerateGearCurves = true;
    bool autoGenerateTargetSpeedsForChangingGear = true;

    // ---- Sound ----------------------------------------------------------------------------
    AudioType audioType = AudioType::ThreeSource;
    bool autoCreateEngineOffSounds = true;
    engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow,
        engineSoundIdle, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff, gearShiftingSound, crashSound,
        reversingSound, windSound, brakeSound, NOSSound, blowSound, turboSound, hornSound;
    ClipRef engineStartClip, engineClipHigh, engineClipMed, engineClipLow, engineClipIdle, engineClipHighOff,
        engineClipMedOff, engineClipLowOff, hornClip;
    double minEngineSoundPitch = 0.75;
    double maxEngineSoundPitch = 1.75;
    double minEngineSoundVolume = 0.05;
    double maxEngineSoundVolume = 0.85;

    // ---- Inputs and engine state --------------------------------------------------------
    double clutchInput = 0;  ///< 0 engaged .. 1 disengaged
    bool cutGas = false;
    double idleInput = 0;
    double minGasInput = 0;
    double rawEngineRPM = 0;
    double engineRPM = 0;

    // ---- Visuals --------------------------------------------------------------------------
    engine::Ref<engine::SceneObject> allContactParticles;
    engine::Ref<engine::SceneObject> chassis;
    double chassisVerticalLean = 4;
    double chassisHorizontalLean = 4;
    IndicatorsOn indicatorsOn = IndicatorsOn::Off;
    double indicatorTimer = 0;  ///< s

    // ---- Damage ---------------------------------------------------------------------------
    /// Undeformed vertex positions of each deformable mesh (its own frame, m).
    std::vector<std::vector<engine::Vec3>> originalMeshData;
    std::vector<engine::Ref<engine::MeshFilter>> deformableMeshFilters;
    engine::LayerMask damageFilter = engine::kAllLayers;
    double randomizeVertices = 1;
    double damageRadius = 0.5;  ///< m
    double minimumVertDistanceForDamagedMesh = 0.002;  ///< m
    bool repairNow = false;
    bool repaired = true;
    double maximumDamage = 0.5;        ///< m a vertex may move from its undeformed place
    double minimumCollisionForce = 5;  ///< m/s of relative velocity
    double damageMultiplier = 1;
    int maximumContactSparkle = 5;
    std::vector<engine::Ref<engine::ParticleSystem>> contactSparks;
    engine::Vec3 localVector;
    engine::Quat rot = engine::Quat::identity();

    // ---- Driving aids -------------------------------------------------------------------
    double oldRotation = 0;
    engine::Ref<engine::SceneObject> velocityDirection, steeringDirection;
    double velocityAngle = 0, angle = 0, angularVelo = 0;
    double roadAngle = 0;
    bool ABS = false, TCS = false, ESP = false;
    bool steeringHelper = true;
    bool tractionHelper = false;
    double ABSThreshold = 0.35;
    double TCSThreshold = 0.25;
    double TCSStrength = 1;
    double ESPThreshold = 0.25;
    double ESPStrength = 0.25;
    double steerHelperLinearVelStrength = 0.1;
    double steerHelperAngularVelStrength = 0.1;
    double tractionHelperStrength = 0.1;
    bool ABSAct = false, TCSAct = false, ESPAct = false;
    bool overSteering = false, underSteering = false, driftingNow = false;
    double driftAngle = 0;
    bool applyCounterSteering = false;
    double counterSteeringFactor = 1;
    double frontSlip = 0, rearSlip = 0;
    double turboBoost = 0;
    double NoSConsumption = 25;      ///< per second of use
    double NoSRegenerateTime = 10;   ///< s since nitrous was last used
    bool useTurbo = false;

    // ---- Highway additions ----------------------------------------------------------
    engine::Ref<road::RoadPool> roadPooling;
    /// Signed heading error, -1..1: negative when turned right of +z.
    double verticalAngle = 0;
    /// Booster memory: count (0 = none running) and the saved maxspeed, engineTorque,
    /// maxEngineRPM and minEngineRPM.
    int a = 0;
    double aa = 0, bb = 0, cc = 0, dd = 0;

    /// True while a booster runs on any car; a crash then opens no revive offer.
    static inline engine::ClassField<bool> BoosterIsOn{false};

    static inline engine::Event<CarController*> OnPlayerCarSpawned;
    static inline engine::Event<CarController*> OnPlayerCarDestroyed;
    static inline engine::Event<CarController*, const engine::Contact&> OnPlayerCarCollision;

    // ---- Derived properties -------------------------------------------------------------
    /// The shared settings, fetched once; a car cannot run without them.
    const VehicleSettings& settings() const;
    bool AIController() const { return externalController; }
    bool runEngineAtAwake() const { return settings().runEngineAtAwake; }
    bool autoReverse() const { return settings().autoReverse; }
    bool automaticGear() const { return settings().useAutomaticGear; }
    const std::vector<ClipRef>& gearShiftingClips() const { return settings().gearShiftingClips; }
    const std::vector<ClipRef>& crashClips() const { return settings().crashClips; }
    const ClipRef& reversingClip() const { return settings().reversingClip; }
    const ClipRef& windClip() const { return settings().windClip; }
    const ClipRef& brakeClip() const { return settings().brakeClip; }
    const ClipRef& NOSClip() const { return settings().NOSClip; }
    const ClipRef& turboClip() const { return settings().turboClip; }
    const ClipRef& blowClip() const { return settings().turboClip; }
    const engine::TemplateRef& contactSparkle() const { return settings().contactParticles; }
    ClipRef sirenClip() const;

    /// Effective inputs: what the model and the wheels use instead of the raw fields.
    double _gasInput() const;
    double _brakeInput() const;
    double _boostInput() const;
    double _handbrakeInput() const;
    double _fuelInput();
    double _steerInput() const { return steerInput; }
    double _verticalAngle() const { return verticalAngle; }
    void set_gasInput(double v) { gasInput = v; }
    void set_brakeInput(double v) { brakeInput = v; }
    void set_boostInput(double v) { boostInput = v; }
    void set_handbrakeInput(double v) { handbrakeInput = v; }
    void set_fuelInput(double v) { fuelInput = v; }
    void set_steerInput(double v) { steerInput = v; }
    void set_verticalAngle(double v) { verticalAngle = v; }

    // ---- Operations -----------------------------------------------------------------------
    void StartEngine();
    void StartEngine(bool instantStart);
    /// The engine-start sequence: running from its second 1 on; never cancelled.
    engine::Sequence StartEngineDelayed();
    void KillEngine();
    void KillOrStartEngine();
    void SetEngine(bool engineState);
    void SetCanControl(bool state) { canControl = state; }
    void GetControllerType();
    void ResetRewarded();
    void ResetOwn();
    void GenerateBooster();
    void boosterOff();
    void GearShiftUp();
    void GearShiftDown();
    /// A gear change of `gearShiftingDelay` seconds; gear -1 is reverse.
    void ChangeGear(int gear);
    /// Rebuilds the gear tables when `totalGears`, `maxspeed` or `gearShiftingThreshold` changed.
    void SetTorqueCurves();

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

private:
    engine::Sequence announcePlayerSpawned();
    engine::Sequence ChangeGearSequence(int gear);

    // Per-frame work.
    void Inputs();
    void Sounds();
    void ResetCar();
    void RepairCar();
    void SteeringWheelControl();
    void FrameValues();

    // Per-step work.
    void UpdateEngine();
    void EngineSounds();
    void Gearbox();
    void Clutch();
    void AntiRollBars();
    void DriftValues();
    void RevLimiter();
    void NOS();
    void Turbo();
    void Fuel();
    void EngineHeat();
    void CheckRoadWidth();
    void SteerHelper();
    void TractionHelper();
    void ESPCheck();

    // Creation.
    void SoundsInitialize();
    void DamageInit();
    engine::AudioSource* ensureBlowSource();
    void deformMeshes(const engine::Contact& contact, double cos);
    void writeBackMesh(size_t index);

    /// targetSpeedForGear[0], or the first gear's top speed scaled by the threshold when
    /// the car has a single gear and so no table entry.
    double firstGearTargetSpeed() const;
    /// The automatic gearbox proper: the settings' automatic gear without the semi-automatic mode.
    bool automaticGearbox() const { return automaticGear() && !semiAutomaticGear; }

    // The level's run state, found with the road pool when the car is created.
    engine::Ref<kit::RunState> runState_;
    // Working copies of the deformable meshes' vertices, so a contact or a repair pass
    // never allocates.
    std::vector<std::vector<engine::Vec3>> workingMeshData_;
    // Contact points of the current contact in one mesh's frame (grown once).
    std::vector<engine::Vec3> localContactPoints_;
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::CarController::WheelType> {
    static constexpr std::array names{"FWD", "RWD", "AWD", "BIASED"};
};
template <>
struct engine::EnumNames<vehicle::CarController::SteeringWheelRotateAround> {
    static constexpr std::array names{"XAxis", "YAxis", "ZAxis"};
};
template <>
struct engine::EnumNames<vehicle::CarController::AudioType> {
    static constexpr std::array names{"OneSource", "TwoSource", "ThreeSource", "Off"};
};
template <>
struct engine::EnumNames<vehicle::CarController::IndicatorsOn> {
    static constexpr std::array names{"Off", "Right", "Left", "All"};
};
