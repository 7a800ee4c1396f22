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
    enum class DriveLayout { FWD, RWD, AWD, BIASED };
    enum class SteeringWheelRotateAround { XAxis, YAxis, ZAxis };
    enum class AudioType { OneSource, TwoSource, ThreeSource, Off };
    enum class IndicatorsOn { Off, Right, Left, All };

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

    // ---- Engine -------------------------------------------------------------------------
    /// |body velocity| x 3.6, km/h, recomputed every physics step. Read-only for others.
    double speed = 0;
    /// Top speed, km/h: no drive torque above it; it also scales the gear table.
    double maxSpeed = 220;
    /// Base drive torque of a driven wheel, N m (halved for AWD and BIASED).
    double engineTorque = 2000;
    /// Idle engine speed, rpm: below it the engine opens its own idle throttle.
    double minEngineRpm = 1000;
    /// Rev limit, rpm; the engine runs up to 1.1 x this.
    double maxEngineRpm = 7000;
    /// How fast the engine speed may change, x 100 rpm per physics step.
    double engineInertia = 1;
    /// Engine speed the model aims at this step, rpm, 0..1.1 x maxEngineRpm.
    double rawEngineRpm = 0;
    /// Engine speed shown and heard, rpm: rawEngineRpm smoothed.
    double engineRpm = 0;
    /// Clutch, 0 engaged .. 1 disengaged.
    double clutchInput = 0;
    /// The rev limiter has cut the gas (from maxEngineRpm until 0.95 x maxEngineRpm).
    bool cutGas = false;
    /// Idle throttle the engine opens on its own, 0..1.
    double idleInput = 0;
    /// Automatic gas below the highway minimum speed, 0..1.
    double minGasInput = 0;
    /// Cut the gas at maxEngineRpm (see cutGas).
    bool useRevLimiter = false;
    /// Exhaust flames on gear shifts (content only; the game shows none).
    bool useExhaustFlame = false;
    bool useNitrous = false;
    /// Nitrous left, 0..100: used while above 5, regenerates up to 100.
    double nitrous = 100;
    /// Nitrous used per second of boost, units/s.
    double nitrousConsumption = 25;
    /// Time since nitrous was last used, s; it regenerates after 5 s.
    double nitrousRegenerateTime = 10;
    bool useTurbo = false;
    /// Turbo boost pressure, 0..30 (psi on the gauge).
    double turboBoost = 0;
    bool useFuelConsumption = false;
    /// Tank size, l.
    double fuelTankCapacity = 62;
    /// Fuel left, l; the engine stops when it runs dry.
    double fuelTank = 62;
    /// Fuel burnt per second at 10000 rpm, l/s.
    double fuelConsumptionRate = 0.1;
    bool useEngineHeat = false;
    /// Engine temperature, degrees C, 15..120.
    double engineHeat = 15;
    /// Above this temperature the cooling water flows, degrees C.
    double engineCoolingWaterThreshold = 60;
    /// Warming per second at 10000 rpm, degrees C/s.
    double engineHeatRate = 1;
    /// Cooling per second with the water flowing, degrees C/s (a tenth of it always).
    double engineCoolRate = 1;

    // ---- Gearbox ------------------------------------------------------------------------
    /// Current gear, 0 = first gear (also while reversing).
    int currentGear = 0;
    /// 1 forward, -1 reverse, 0 neutral.
    int direction = 1;
    /// The automatic gearbox shifts up and down but leaves reverse to the driver.
    bool semiAutomaticGear = false;
    /// The automatic gearbox may engage reverse now.
    bool canGoReverseNow = false;
    /// Number of forward gears, >= 1.
    int totalGears = 6;
    /// Length of a gear change, s: no drive and an open clutch meanwhile.
    double gearShiftingDelay = 0.35;
    /// Where in a gear's range the automatic gearbox shifts up, 0..1 of its top speed.
    double gearShiftingThreshold = 0.85;
    /// Clutch slip at first gear with full gas and the car at rest, 0..1.
    double clutchInertia = 0.25;
    /// A gear change is under way.
    bool changingGear = false;
    /// Launch progress, 0..1: grows with gas held at 0.1 or more, falls without.
    double launchProgress = 0;
    /// The clutch slips at first gear until launchProgress reaches 0.25.
    bool useClutchMarginAtFirstGear = false;
    /// Torque factor of each gear against wheel speed (km/h), one curve per gear.
    std::vector<TorqueCurve> gearTorqueCurves;
    /// Speed at which the automatic gearbox leaves each gear upwards, km/h (totalGears - 1).
    std::vector<double> targetSpeedForGear;
    /// Top speed of each gear, km/h (totalGears).
    std::vector<double> maxSpeedForGear;
    /// maxSpeed the torque curves were last built for, km/h.
    double gearTablesMaxSpeed = 0;
    /// gearShiftingThreshold the torque curves were last built for, 0..1.
    double gearTablesShiftingThreshold = 0;
    /// The torque curves are rebuilt from maxSpeed and totalGears.
    bool autoGenerateGearCurves = true;
    /// The shift speeds are rebuilt from maxSpeed and gearShiftingThreshold.
    bool autoGenerateTargetSpeedsForChangingGear = true;

    // ---- Chassis, wheels and steering ---------------------------------------------------
    mutable const VehicleSettings* settingsInstance = nullptr;
    /// The car's physics body, on the same object.
    engine::Ref<engine::PhysicsBody> rigid;
    /// The body is at rest with no input: the wheels leave their grip alone.
    bool isSleeping = false;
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
    /// The extra rear wheels get the full drive torque of a driven wheel.
    bool applyEngineTorqueToExtraRearWheels = true;
    DriveLayout driveLayout = DriveLayout::RWD;
    /// Share of the drive torque on the rear axle with BIASED drive, percent.
    double biasedWheelTorque = 100;
    /// Brake torque of a front wheel at full brake, N m (rear wheels get half).
    double brakeTorque = 5000;
    /// Steering lock now, degrees; shrinks from baseSteerAngle towards highSpeedSteerAngle with speed.
    double steerAngle = 20;
    /// Steering lock at highSpeedSteerAngleAtSpeed, degrees.
    double highSpeedSteerAngle = 15;
    /// Speed at which the lock is down to highSpeedSteerAngle, km/h.
    double highSpeedSteerAngleAtSpeed = 250;
    /// The template's steering lock at rest, degrees (steerAngle when the car was created).
    double baseSteerAngle = 0;
    /// Anti-roll bar stiffness of the front and rear axles, N per unit of travel difference.
    double antiRollFrontHorizontal = 5000;
    double antiRollRearHorizontal = 5000;
    /// Anti-roll between front and rear on each side, N per unit of travel difference.
    double antiRollVertical = 0;
    /// Down force (content only; the model applies none).
    double downForce = 25;
    /// The cockpit steering wheel model, turned with the front wheels.
    engine::Ref<engine::SceneObject> steeringWheel;
    /// Its rest pose, local; taken from the model on the first turn.
    engine::Quat steeringWheelRestRotation = engine::Quat::identity();
    SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
    /// Cockpit wheel turn per degree of front-wheel steer.
    double steeringWheelAngleMultiplier = 3;
    /// The visible body that leans (see ChassisLean).
    engine::Ref<engine::SceneObject> chassis;
    /// Lean strength of the visible body, degrees per rad/s (pitch, roll).
    double chassisVerticalLean = 4;
    double chassisHorizontalLean = 4;

    // ---- Sound ----------------------------------------------------------------------------
    AudioType audioType = AudioType::ThreeSource;
    /// The "off gas" engine sounds are the "on gas" clips behind a low-pass filter.
    bool autoCreateEngineOffSounds = true;
    /// The car's sound sources, made at creation (below "All Audio Sources").
    engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow,
        engineSoundIdle, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff, gearShiftingSound, crashSound,
        reversingSound, windSound, brakeSound, nitrousSound, blowSound, turboSound, hornSound;
    /// The template's engine and horn clips.
    ClipRef engineStartClip, engineClipHigh, engineClipMed, engineClipLow, engineClipIdle, engineClipHighOff,
        engineClipMedOff, engineClipLowOff, hornClip;
    /// Engine sound pitch at 0 and at 7000 rpm, x the clip's own.
    double minEngineSoundPitch = 0.75;
    double maxEngineSoundPitch = 1.75;
    /// Engine sound volume range, 0..1 (the minimum is content only).
    double minEngineSoundVolume = 0.05;
    double maxEngineSoundVolume = 0.85;

    // ---- Damage ---------------------------------------------------------------------------
    /// Mesh deformation, contact sparks and crash sound on contacts.
    bool useDamage = true;
    /// Undeformed vertex positions of each deformable mesh (its own frame, m).
    std::vector<std::vector<engine::Vec3>> originalMeshData;
    /// The meshes that dent: every mesh of the car but the wheels unless the template lists them.
    std::vector<engine::Ref<engine::MeshFilter>> deformableMeshFilters;
    /// Layers whose contacts dent the car.
    engine::LayerMask damageFilter = engine::kAllLayers;
    /// Scale of the wrinkle added to dented vertices.
    double randomizeVertices = 1;
    /// Vertices nearer than this to a contact point move, m.
    double damageRadius = 0.5;
    /// A repair pass ends when every vertex is nearer than this to its place, m.
    double minimumVertDistanceForDamagedMesh = 0.002;
    /// Repair the dents gradually (2 x frame time of the way per frame); cleared when done.
    bool repairNow = false;
    /// No dent is left.
    bool repaired = true;
    /// Farthest a vertex may move from its undeformed place, m.
    double maximumDamage = 0.5;
    /// Least relative velocity of a contact that counts, m/s.
    double minimumCollisionForce = 5;
    /// Scale of the dent push.
    double damageMultiplier = 1;
    /// Number of spark effects made for contacts.
    int maximumContactSparkle = 5;
    /// The spark effects, below contactParticlesRoot.
    std::vector<engine::Ref<engine::ParticleSystem>> contactSparks;
    /// Parent of the spark effects, "All Contact Particles".
    engine::Ref<engine::SceneObject> contactParticlesRoot;
    /// Push of the last dent in the car's frame, m.
    engine::Vec3 dentPush;
    /// Turns the dent push.
    engine::Quat dentRotation = engine::Quat::identity();

    // ---- Driving aids -------------------------------------------------------------------
    bool abs = false, tcs = false, esp = false;
    /// Turn the velocity with the car and yaw it towards the steering.
    bool steeringHelper = true;
    /// Lower the front grip while the car yaws against the steering.
    bool tractionHelper = false;
    /// Forward slip x brake above which the anti-lock brakes let go, 0..1.
    double absThreshold = 0.35;
    /// Traction control threshold (content only; the wheels use 0.25).
    double tcsThreshold = 0.25;
    /// Share of the forward slip taken off the drive torque, x slip.
    double tcsStrength = 1;
    /// Summed sideways slip of an axle that counts as over- or understeer.
    double espThreshold = 0.25;
    /// Brake torque the stability control applies, x brakeTorque x slip.
    double espStrength = 0.25;
    /// Steer helper strengths, 0..1; both follow highwaySteeringHelper every step.
    double steerHelperLinearVelStrength = 0.1;
    double steerHelperAngularVelStrength = 0.1;
    /// Front grip taken off per rad/s of yaw, 0..1.
    double tractionHelperStrength = 0.1;
    /// This step the anti-lock brakes, traction control or stability control acted.
    bool absActive = false, tcsActive = false, espActive = false;
    bool overSteering = false, underSteering = false;
    /// The rear right tyre slides sideways by more than 0.25.
    bool driftingNow = false;
    /// 0.75 x the rear right tyre's sideways slip above 10 km/h, else 0.
    double driftAngle = 0;
    /// Counter steering (content only; the model applies none).
    bool applyCounterSteering = false;
    double counterSteeringFactor = 1;
    /// Summed sideways slip of the front and the rear tyres.
    double frontSlip = 0, rearSlip = 0;
    /// Heading the steer helper saw last step, degrees.
    double lastHeading = 0;
    /// Markers of the velocity and steering directions the steer helper compares.
    engine::Ref<engine::SceneObject> velocityDirection, steeringDirection;
    /// Yaw rate x forward direction, degrees/s.
    double velocityAngle = 0;
    /// Angle between the car's forward and its horizontal velocity, degrees.
    double sideslipAngle = 0;
    /// Yaw rate of the body, rad/s.
    double yawRate = 0;

    // ---- Highway rules ----------------------------------------------------------------
    /// Highway minimum speed, km/h: automatic gas below it, no brake or handbrake at or below it.
    double minimumSpeed = 20;
    /// The braking helper below runs on a highway.
    bool useHelpersForHighway = true;
    /// Steer helper strength, 0..10.
    double highwaySteeringHelper = 4;
    /// Extra deceleration per unit of brake input, m/s^2.
    double highwayBrakingHelper = 4;
    /// The level's road, found at creation; without one the highway rules are off.
    engine::Ref<road::RoadPool> roadPool;
    /// Signed heading error, -1..1 (±1 at 20 degrees): negative when turned right of +z.
    double headingError = 0;
    /// The same at ±30 degrees, for steering back onto the road, -1..1.
    double roadAngle = 0;
    /// Time spent slow and overturned, s; at 3 s the car is put back upright.
    double stuckTime = 0;

    /// What the temporary speed booster saved, to put back when it ends.
    struct BoosterMemory {
        /// Boosters running on this car: 0 none, 1 one.
        int running = 0;
        double savedMaxSpeed = 0;       ///< km/h
        double savedEngineTorque = 0;   ///< N m
        double savedMaxEngineRpm = 0;   ///< rpm
        double savedMinEngineRpm = 0;   ///< rpm
    };
    BoosterMemory booster;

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
    void resetRewarded();
    void resetOwn();
    void generateBooster();
    void boosterOff();
    void gearShiftUp();
    void gearShiftDown();
    /// A gear change of `gearShiftingDelay` seconds; gear -1 is reverse.
    void changeGear(int gear);
    /// Rebuilds the gear tables when `totalGears`, `maxSpeed` or `gearShiftingThreshold` changed.
    void setTorqueCurves();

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
    engine::Sequence changeGearSequence(int gear);

    // Per-frame work.
    void readKeyboard();
    void updateSounds();
    void resetIfOverturned();
    void repairCar();
    void turnSteeringWheel();
    void frameValues();

    // Per-step work.
    void updateEngine();
    void engineSounds();
    void shiftGears();
    void updateClutch();
    void antiRollBars();
    void driftValues();
    void revLimiter();
    void updateNitrous();
    void updateTurbo();
    void burnFuel();
    void updateEngineHeat();
    void checkRoadWidth();
    void stopEngineIfTankEmpty();
    void steerHelper();
    void applyTractionHelper();
    void espCheck();

    // Creation.
    void createSounds();
    void initDamage();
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
struct engine::EnumNames<vehicle::CarController::DriveLayout> {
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
