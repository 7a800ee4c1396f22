#pragma once
// The vehicle kit's shared settings: input axes and keys, behaviour and controller type,
// shared clips and volumes. Loaded once from "VMX Assets/VMX_Settings" and never written.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace vehicle {
using ClipRef = std::shared_ptr<engine::AudioClip>;

class VehicleSettings : public engine::Record {
public:
    enum class BehaviorType { Tarvoss, Custom };
    enum class ControllerType { Keyboard, Mobile, Custom };
    enum class Units { KMH, MPH };
    enum class UIType { UI, NGUI, None };
    enum class MobileController { TouchScreen, Gyro, SteeringWheel };

    std::string kitVersion = "3.2b";
    /// Every controller sets the physics step length to `fixedTimeStep` (s) when it is created.
    bool overrideFixedTimeStep = true;
    double fixedTimeStep = 0.02;
    /// Limit of the car bodies' spin, rad/s.
    double maxAngularVelocity = 6;
    /// `Tarvoss` forces the highway set of driving aids on every car.
    BehaviorType behaviorType = BehaviorType::Tarvoss;
    bool useFixedWheelColliders = true;
    /// `Keyboard` makes every controller read keys and axes itself.
    ControllerType controllerType = ControllerType::Keyboard;

    std::string verticalInput = "Vertical";
    std::string horizontalInput = "Horizontal";
    engine::Key handbrakeKB = engine::Key::Space;
    engine::Key startEngineKB = engine::Key::I;
    engine::Key lowBeamHeadlightsKB = engine::Key::L;
    engine::Key highBeamHeadlightsKB = engine::Key::K;
    engine::Key rightIndicatorKB = engine::Key::E;
    engine::Key leftIndicatorKB = engine::Key::Q;
    engine::Key hazardIndicatorKB = engine::Key::Z;
    engine::Key shiftGearUp = engine::Key::LeftShift;
    engine::Key shiftGearDown = engine::Key::LeftControl;
    engine::Key neutralGearKB = engine::Key::N;
    engine::Key boostKB = engine::Key::F;
    engine::Key slowMotionKB = engine::Key::G;
    engine::Key changeCameraKB = engine::Key::C;
    engine::Key recordKB = engine::Key::R;
    engine::Key playbackKB = engine::Key::P;
    engine::Key lookBackKB = engine::Key::B;

    bool useAutomaticGear = true;
    bool runEngineAtAwake = true;
    bool autoReverse = true;
    bool autoReset = true;

    /// Spark effect copied onto cars for their contacts.
    engine::TemplateRef contactParticles;
    Units units = Units::KMH;
    UIType uiType = UIType::UI;
    /// Logs every gear shift.
    bool useTelemetry = false;
    /// The on-screen control style; the control-type buttons switch it while the game runs.
    mutable MobileController mobileController = MobileController::TouchScreen;
    double uiButtonSensitivity = 3;
    double uiButtonGravity = 5;
    double gyroSensitivity = 2;

    std::vector<ClipRef> gearShiftingClips;
    std::vector<ClipRef> crashClips;
    ClipRef reversingClip;
    ClipRef windClip;
    ClipRef brakeClip;
    ClipRef indicatorClip;
    ClipRef nitrousClip;
    ClipRef turboClip;
    std::vector<ClipRef> blowoutClip;
    std::vector<ClipRef> exhaustFlameClips;
    bool useSharedAudioSources = true;
    double maxGearShiftingSoundVolume = 0.25;
    double maxCrashSoundVolume = 1;
    double maxWindSoundVolume = 0.1;
    double maxBrakeSoundVolume = 0.1;

    // Lights, cameras, effects and object set-up; none of them changes the driving.
    bool useLightsAsVertexLights = true;
    bool useLightProjectorForLightingEffect = false;
    bool setTagsAndLayers = false;
    std::string carLayer = "Default";
    std::string carTag = "Untagged";
    bool tagAllChildrenGameobjects = false;
    /// Joint the visible body hangs on (see ChassisLean); used unless `dontUseChassisJoint`.
    engine::TemplateRef chassisJoint;
    engine::TemplateRef exhaustGas;
    engine::TemplateRef skidmarksManager;
    engine::TemplateRef projector;
    int projectorIgnoreLayer = 0;
    engine::TemplateRef headLights;
    engine::TemplateRef brakeLights;
    engine::TemplateRef reverseLights;
    engine::TemplateRef indicatorLights;
    engine::TemplateRef mirrors;
    engine::TemplateRef hoodCamera;
    engine::TemplateRef cinematicCamera;
    engine::TemplateRef hudCanvas;
    bool dontUseAnyParticleEffects = false;
    bool dontUseChassisJoint = true;
    bool dontUseSkidmarks = false;

    void describe(engine::Fields& f) override;

    /// The shared settings, loaded on first use and kept; nullptr (with a log line from the
    /// loader) when the resource is missing or faulty.
    static const VehicleSettings* instance();
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::VehicleSettings::BehaviorType> {
    static constexpr std::array names{"Tarvoss", "Custom"};
};
template <>
struct engine::EnumNames<vehicle::VehicleSettings::ControllerType> {
    static constexpr std::array names{"Keyboard", "Mobile", "Custom"};
};
template <>
struct engine::EnumNames<vehicle::VehicleSettings::Units> {
    static constexpr std::array names{"KMH", "MPH"};
};
template <>
struct engine::EnumNames<vehicle::VehicleSettings::UIType> {
    static constexpr std::array names{"UI", "NGUI", "None"};
};
template <>
struct engine::EnumNames<vehicle::VehicleSettings::MobileController> {
    static constexpr std::array names{"TouchScreen", "Gyro", "SteeringWheel"};
};
