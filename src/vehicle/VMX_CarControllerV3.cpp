// Life cycle, operations and the order of the controller's per-frame and per-step work.

#include "vehicle/VMX_CarControllerV3.h"

#include <cassert>

#include "levelplay/KX_GamePlayHandler.h"
#include "levelplay/KX_TarvossProperties.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "streaming/KX_RoadPooling.h"
#include "vehicle/VMX_CreateAudioSource.h"
#include "vehicle/VMX_WheelCollider.h"
#include "visuals/VMX_Chassis.h"

using namespace engine;

const VMX_Settings& VMX_CarControllerV3::VMXSettings() const {
    if (!VMXSettingsInstance) VMXSettingsInstance = VMX_Settings::Instance();
    // The game ships the resource; without it no car could be set up at all.
    assert(VMXSettingsInstance && "the resource \"VMX Assets/VMX_Settings\" is missing or faulty");
    return *VMXSettingsInstance;
}

VMX_AudioClip VMX_CarControllerV3::sirenClip() const {
    const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
    return kit ? kit->sirenAudioClip : nullptr;
}

// ---- Effective inputs ------------------------------------------------------------------

double VMX_CarControllerV3::_gasInput() const {
    // No gas reaches the engine while the fuel feed is at 0.25 or less, during a gear change or
    // while the gas is cut.
    if (fuelInput <= 0.25 || changingGear || cutGas) return 0;
    // With the automatic gearbox the pedals swap roles whenever direction is not 1: brakeInput 0.8
    // gives 0.8 gas here, and _brakeInput takes the gas pedal instead. Change both methods
    // together.
    if (automaticGearbox() && direction != 1) return mathf::clamp01(brakeInput);
    return mathf::clamp01(gasInput + minGasInput);
}

double VMX_CarControllerV3::_brakeInput() const {
    // At or below minimumSpeed the pedal has no braking effect.
    if (speed <= minimumSpeed) return 0;
    if (automaticGearbox()) {
        if (cutGas) return 0;
        if (direction != 1) return mathf::clamp01(gasInput);
    }
    return mathf::clamp01(brakeInput);
}

double VMX_CarControllerV3::_boostInput() const {
    // Boost needs more than 5 left in NoS and at least half gas; otherwise the factor is 1, which
    // changes nothing.
    return useNOS && NoS > 5 && _gasInput() >= 0.5 ? boostInput : 1.0;
}

double VMX_CarControllerV3::_handbrakeInput() const { return speed >= minimumSpeed ? handbrakeInput : 0.0; }

// More than a getter: on an empty tank it also stops the engine and clears fuelInput, so a call
// can change the car's state.
double VMX_CarControllerV3::_fuelInput() {
    if (fuelTank > 0) return fuelInput;
    engineRunning = false;
    fuelInput = 0;
    return 0;
}

double VMX_CarControllerV3::forwardVelocity() const {
    // Turned into the car's own frame, z is the speed along its nose, negative when rolling
    // backwards.
    PhysicsBody* body = rigid.get();
    return body ? transform().inverseTransformDirection(body->velocity()).z : 0.0;
}

double VMX_CarControllerV3::frontLeftSteerAngle() const {
    VMX_WheelCollider* fl = FrontLeftWheelCollider.get();
    return fl ? fl->steerAngle() : 0.0;
}

// ---- Creation and life cycle ------------------------------------------------------------

void VMX_CarControllerV3::onCreate() {
    const VMX_Settings& settings = VMXSettings();
    // The step length belongs to the whole simulation, not just to this car.
    if (settings.overrideFixedTimeStep) Time::setFixedDeltaTime(settings.fixedTimeStep);

    rigid = getComponent<PhysicsBody>();
    if (PhysicsBody* body = rigid.get()) body->maxAngularVelocity = settings.maxAngularVelocity;

    std::vector<VMX_WheelCollider*> wheels;
    object().getComponentsInChildren(wheels, true);
    allWheelColliders.assign(wheels.begin(), wheels.end());
    auto giveModel = [](const Ref<VMX_WheelCollider>& wheel, const Ref<SceneObject>& model) {
        if (VMX_WheelCollider* w = wheel.get()) w->wheelModel = model;
    };
    giveModel(FrontLeftWheelCollider, FrontLeftWheelTransform);
    giveModel(FrontRightWheelCollider, FrontRightWheelTransform);
    giveModel(RearLeftWheelCollider, RearLeftWheelTransform);
    giveModel(RearRightWheelCollider, RearRightWheelTransform);
    // Colliders and models are paired by index; one without a partner is passed over.
    for (size_t i = 0; i < ExtraRearWheelsCollider.size() && i < ExtraRearWheelsTransform.size(); ++i)
        giveModel(ExtraRearWheelsCollider[i], ExtraRearWheelsTransform[i]);

    // Taken before the Tarvoss branch below limits steerAngle: a car set to 45 degrees keeps 45
    // here while steerAngle becomes 40.
    orgSteerAngle = steerAngle;

    allContactParticles = &createObject("All Contact Particles", &object());

    SetTorqueCurves();
    SoundsInitialize();
    if (useDamage) DamageInit();

    if (settings.runEngineAtAwake || externalController) {
        fuelInput = 1;
        engineRunning = true;
    }

    if (SceneObject* body = chassis.get(); body && !body->getComponent<VMX_Chassis>()) body->addComponent<VMX_Chassis>();

    // This behaviour replaces the car's own driving aids. Anti-roll and drag values are only
    // raised to a minimum, so a stiffer car keeps its setting, while steerAngle is forced into
    // 10..40 degrees.
    if (settings.behaviorType == VMX_Settings::BehaviorType::Tarvoss) {
        tractionHelper = ABS = TCS = ESP = applyCounterSteering = false;
        steeringHelper = true;
        steerHelperAngularVelStrength = 1;
        antiRollFrontHorizontal = std::max(antiRollFrontHorizontal, 5000.0);
        antiRollRearHorizontal = std::max(antiRollRearHorizontal, 5000.0);
        steerAngle = mathf::clamp(steerAngle, 10, 40);
        if (PhysicsBody* body = rigid.get()) {
            body->drag = std::max(body->drag, 0.1);
            body->angularDrag = std::max(body->angularDrag, 5.0);
        }
    }

    roadPooling = findObjectOfType<KX_RoadPooling>();
    flowController_ = KX_GamePlayHandler::Instance();
}

void VMX_CarControllerV3::onEnable() {
    startSequence(VMXPlayerSpawned());
    // Being enabled again puts the car in gear 0 and drops a gear change that was under way, which
    // would otherwise hold _gasInput at 0.
    currentGear = 0;
    changingGear = false;
}

// Reads externalController only after the frame has ended, so a spawner can still set it in the
// same frame and keep the car from being announced.
Sequence VMX_CarControllerV3::VMXPlayerSpawned() {
    co_await EndOfFrame{};
    if (!externalController && OnVMXPlayerSpawned.subscriberCount() > 0) OnVMXPlayerSpawned(this);
}

void VMX_CarControllerV3::onDestroy() {
    // Unlike the spawn event, this one is also raised for cars with an external controller.
    if (OnVMXPlayerDestroyed.subscriberCount() > 0) OnVMXPlayerDestroyed(this);
}

// ---- The frame and the physics step -----------------------------------------------------

void VMX_CarControllerV3::onFrame() {
    // An external controller writes the inputs itself, so they must not be overwritten here.
    if (canControl && !externalController) Inputs();
    Sounds();
    ResetCar();
    if (useDamage) RepairCar();
    SteeringWheelControl();
    FrameValues();
}

void VMX_CarControllerV3::FrameValues() {
    const double dt = Time::deltaTime();
    indicatorTimer += dt;

    double gas = _gasInput();
    // Stays within 0..1. It rises by the gas per second, so full gas fills it in 1 s and half gas
    // in 2 s; below 0.1 gas it falls by 1 per second.
    launched = mathf::clamp01(gas >= 0.1 ? launched + gas * dt : launched - dt);

    // Heading error: ±1 at 20 degrees, negative when turned right of the highway.
    Quat rotation = transform().rotation();
    double total = angleBetween(rotation, Quat::identity());
    double yaw = rotation.eulerAngles().y;
    // A yaw of 10 gives 10 / -20 = -0.5, a yaw of 350 gives 10 / 20 = 0.5. The angle is that of
    // the whole rotation, so pitch and roll count too.
    double d = (yaw >= 0 && yaw <= 180) ? -20.0 : 20.0;
    verticalAngle = mathf::clamp(total / d, -1, 1);
}

void VMX_CarControllerV3::onPhysicsStep() {
    SetTorqueCurves();
    UpdateEngine();
    EngineSounds();
    Gearbox();
    Clutch();
    AntiRollBars();
    DriftValues();
    RevLimiter();
    NOS();
    Turbo();
    CheckRoadWidth();
    if (useFuelConsumption) Fuel();
    if (useEngineHeat) EngineHeat();
    if (steeringHelper) SteerHelper();
    if (tractionHelper) TractionHelper();
    if (ESP) ESPCheck();

    PhysicsBody* body = rigid.get();
    // Without a body the highway brake, the centre of mass and the helper strengths below are left
    // as they are.
    if (!body) return;
    if (useHelpersForHighway && roadPooling && speed > minimumSpeed)
        body->addForce(Vec3(0, 0, -brakeInput * highwayBrakingHelper), ForceMode::Acceleration);

    if (SceneObject* com = COM.get()) {
        // The offset to the COM object is turned into the car's frame, because the body takes its
        // centre of mass in local coordinates.
        Vec3 local = transform().rotation().inverse() * (com->transform().position() - transform().position());
        // Moving the centre of mass is not free for the physics world; skip it when it stays.
        if ((local - body->centerOfMass()).sqrLength() > 1e-12) body->setCenterOfMass(local);
    }

    // Maps the setting 0..10 to -0.3..1; 5 gives 0.35. It is written after the helpers have run,
    // so a new setting counts from the next step, and it replaces any strength chosen in onCreate.
    steerHelperLinearVelStrength = steerHelperAngularVelStrength = mathf::lerp(-0.3, 1.0, highwaySteeringHelper / 10.0);
}

// ---- Engine start and stop ----------------------------------------------------------------

void VMX_CarControllerV3::StartEngine() { startSequence(StartEngineDelayed()); }

void VMX_CarControllerV3::StartEngine(bool instantStart) {
    if (instantStart) {
        fuelInput = 1;
        engineRunning = true;
    } else {
        StartEngine();
    }
}

// The engine counts as stopped while the start sound plays; one second later it runs and gets
// fuel.
Sequence VMX_CarControllerV3::StartEngineDelayed() {
    engineRunning = false;
    engineStartSound = VMX_CreateAudioSource::NewAudioSource(object(), "Engine Start AudioSource", 5, 10, 1,
                                                             engineStartClip, false, true, true);
    co_await WaitSeconds{1};
    engineRunning = true;
    fuelInput = 1;
    co_await WaitSeconds{1};
}

void VMX_CarControllerV3::KillEngine() {
    engineRunning = false;
    // Clearing the fuel feed as well makes _gasInput return 0.
    fuelInput = 0;
}

void VMX_CarControllerV3::KillOrStartEngine() {
    if (engineRunning)
        KillEngine();
    else
        StartEngine();
}

void VMX_CarControllerV3::SetEngine(bool engineState) {
    if (engineState)
        StartEngine();
    else
        KillEngine();
}

void VMX_CarControllerV3::GetControllerType() {
    const VMX_Settings& settings = VMXSettings();
    if (settings.controllerType != VMX_Settings::ControllerType::Mobile) return;
    // Any stored value other than 0 selects Gyro; a missing one reads as 0 and selects
    // TouchScreen. The steering wheel is not restored from here.
    settings.mobileController = Prefs::getInt("ControllerType", 0) != 0 ? VMX_Settings::MobileController::Gyro
                                                                         : VMX_Settings::MobileController::TouchScreen;
}

void VMX_CarControllerV3::ResetOwn() { log("RESETOWN"); }
