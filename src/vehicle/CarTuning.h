#pragma once
// What a car template sets: engine, gearbox, chassis, sound, damage, driving aids and the
// highway rules. Loading fills it, game rules may change it (the booster, a level's truck
// speed, the dashboard's aid switches), the simulation only reads it (the highway rule
// retunes the steer helper strengths every step). The field keys in content files are
// listed once, in CarController::describe().

#include <array>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "vehicle/TorqueCurve.h"

namespace vehicle {
using ClipRef = std::shared_ptr<engine::AudioClip>;

enum class DriveLayout { FWD, RWD, AWD, BIASED };
enum class SteeringWheelRotateAround { XAxis, YAxis, ZAxis };
enum class AudioType { OneSource, TwoSource, ThreeSource, Off };

struct CarTuning {
    // ---- Engine -------------------------------------------------------------------------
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
    /// Cut the gas at maxEngineRpm (see CarState::cutGas).
    bool useRevLimiter = false;
    /// Exhaust flames on gear shifts (content only; the game shows none).
    bool useExhaustFlame = false;
    bool useNitrous = false;
    /// Nitrous used per second of boost, units/s.
    double nitrousConsumption = 25;
    bool useTurbo = false;
    bool useFuelConsumption = false;
    /// Tank size, l.
    double fuelTankCapacity = 62;
    /// Fuel burnt per second at 10000 rpm, l/s.
    double fuelConsumptionRate = 0.1;
    bool useEngineHeat = false;
    /// Above this temperature the cooling water flows, degrees C.
    double engineCoolingWaterThreshold = 60;
    /// Warming per second at 10000 rpm, degrees C/s.
    double engineHeatRate = 1;
    /// Cooling per second with the water flowing, degrees C/s (a tenth of it always).
    double engineCoolRate = 1;

    // ---- Gearbox ------------------------------------------------------------------------
    /// The automatic gearbox shifts up and down but leaves reverse to the driver.
    bool semiAutomaticGear = false;
    /// Number of forward gears, >= 1.
    int totalGears = 6;
    /// Length of a gear change, s: no drive and an open clutch meanwhile.
    double gearShiftingDelay = 0.35;
    /// Where in a gear's range the automatic gearbox shifts up, 0..1 of its top speed.
    double gearShiftingThreshold = 0.85;
    /// Clutch slip at first gear with full gas and the car at rest, 0..1.
    double clutchInertia = 0.25;
    /// The clutch slips at first gear until the launch progress reaches 0.25.
    bool useClutchMarginAtFirstGear = false;
    /// The torque curves are rebuilt from maxSpeed and totalGears.
    bool autoGenerateGearCurves = true;
    /// The shift speeds are rebuilt from maxSpeed and gearShiftingThreshold.
    bool autoGenerateTargetSpeedsForChangingGear = true;
    /// Torque factor of each gear against wheel speed (km/h), one curve per gear; built
    /// from maxSpeed unless autoGenerateGearCurves is off.
    std::vector<TorqueCurve> gearTorqueCurves;
    /// Speed at which the automatic gearbox leaves each gear upwards, km/h (totalGears - 1).
    std::vector<double> targetSpeedForGear;
    /// Top speed of each gear, km/h (totalGears); always built from maxSpeed.
    std::vector<double> maxSpeedForGear;

    // ---- Chassis, wheels and steering ---------------------------------------------------
    DriveLayout driveLayout = DriveLayout::RWD;
    /// Share of the drive torque on the rear axle with BIASED drive, percent.
    double biasedWheelTorque = 100;
    /// The extra rear wheels get the full drive torque of a driven wheel.
    bool applyEngineTorqueToExtraRearWheels = true;
    /// Brake torque of a front wheel at full brake, N m (rear wheels get half).
    double brakeTorque = 5000;
    /// Steering lock at highSpeedSteerAngleAtSpeed, degrees.
    double highSpeedSteerAngle = 15;
    /// Speed at which the lock is down to highSpeedSteerAngle, km/h.
    double highSpeedSteerAngleAtSpeed = 250;
    /// Anti-roll bar stiffness of the front and rear axles, N per unit of travel difference.
    double antiRollFrontHorizontal = 5000;
    double antiRollRearHorizontal = 5000;
    /// Anti-roll between front and rear on each side, N per unit of travel difference.
    double antiRollVertical = 0;
    /// Down force (content only; the model applies none).
    double downForce = 25;
    SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
    /// Cockpit wheel turn per degree of front-wheel steer.
    double steeringWheelAngleMultiplier = 3;
    /// Lean strength of the visible body, degrees per rad/s (pitch, roll).
    double chassisVerticalLean = 4;
    double chassisHorizontalLean = 4;

    // ---- Sound ----------------------------------------------------------------------------
    AudioType audioType = AudioType::ThreeSource;
    /// The "off gas" engine sounds are the "on gas" clips behind a low-pass filter.
    bool autoCreateEngineOffSounds = true;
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
    /// Layers whose contacts dent the car.
    engine::LayerMask damageFilter = engine::kAllLayers;
    /// Scale of the wrinkle added to dented vertices.
    double randomizeVertices = 1;
    /// Vertices nearer than this to a contact point move, m.
    double damageRadius = 0.5;
    /// A repair pass ends when every vertex is nearer than this to its place, m.
    double minimumVertDistanceForDamagedMesh = 0.002;
    /// Farthest a vertex may move from its undeformed place, m.
    double maximumDamage = 0.5;
    /// Least relative velocity of a contact that counts, m/s.
    double minimumCollisionForce = 5;
    /// Scale of the dent push.
    double damageMultiplier = 1;
    /// Number of spark effects made for contacts.
    int maximumContactSparkle = 5;

    // ---- Driving aids -------------------------------------------------------------------
    /// Anti-lock brakes, traction control and stability control switched on.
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
    /// Steer helper strengths, 0..1; the highway rule sets both from highwaySteeringHelper
    /// at the end of every step.
    double steerHelperLinearVelStrength = 0.1;
    double steerHelperAngularVelStrength = 0.1;
    /// Front grip taken off per rad/s of yaw, 0..1.
    double tractionHelperStrength = 0.1;
    /// Counter steering (content only; the model applies none).
    bool applyCounterSteering = false;
    double counterSteeringFactor = 1;

    // ---- Highway rules ----------------------------------------------------------------
    /// Highway minimum speed, km/h: automatic gas below it, no brake or handbrake at or below it.
    double minimumSpeed = 20;
    /// The braking helper runs on a highway.
    bool useHelpersForHighway = true;
    /// Steer helper strength, 0..10.
    double highwaySteeringHelper = 4;
    /// Extra deceleration per unit of brake input, m/s^2.
    double highwayBrakingHelper = 4;
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::DriveLayout> {
    static constexpr std::array names{"FWD", "RWD", "AWD", "BIASED"};
};
template <>
struct engine::EnumNames<vehicle::SteeringWheelRotateAround> {
    static constexpr std::array names{"XAxis", "YAxis", "ZAxis"};
};
template <>
struct engine::EnumNames<vehicle::AudioType> {
    static constexpr std::array names{"OneSource", "TwoSource", "ThreeSource", "Off"};
};
