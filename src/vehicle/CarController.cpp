// Life cycle, operations and the order of the controller's per-frame and per-step work.

#include "vehicle/CarController.h"

#include <cassert>

#include "kit/RunState.h"
#include "kit/HighwaySettings.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "road/RoadPool.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"
#include "vehicle/ChassisLean.h"

namespace vehicle {
using namespace engine;

const VehicleSettings& CarController::settings() const {
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    // The game ships the resource; without it no car could be set up at all.
    assert(settingsInstance && "the resource \"VMX Assets/VMX_Settings\" is missing or faulty");
    return *settingsInstance;
}

ClipRef CarController::sirenClip() const {
    const kit::HighwaySettings* kit = kit::HighwaySettings::Instance();
    return kit ? kit->sirenAudioClip : nullptr;
}

// ---- Effective inputs ------------------------------------------------------------------

double CarController::effectiveGas() const {
    if (fuelInput <= 0.25 || changingGear || cutGas) return 0;
    if (automaticGearbox() && direction != 1) return mathf::clamp01(brakeInput);
    return mathf::clamp01(gasInput + minGasInput);
}

double CarController::effectiveBrake() const {
    if (speed <= minimumSpeed) return 0;
    if (automaticGearbox()) {
        if (cutGas) return 0;
        if (direction != 1) return mathf::clamp01(gasInput);
    }
    return mathf::clamp01(brakeInput);
}

double CarController::effectiveBoost() const {
    return useNitrous && nitrous > 5 && effectiveGas() >= 0.5 ? boostInput : 1.0;
}

double CarController::effectiveHandbrake() const { return speed >= minimumSpeed ? handbrakeInput : 0.0; }

void CarController::stopEngineIfTankEmpty() {
    if (fuelTank > 0) return;
    engineRunning = false;
    fuelInput = 0;
}

double CarController::forwardVelocity() const {
    PhysicsBody* body = rigid.get();
    return body ? transform().inverseTransformDirection(body->velocity()).z : 0.0;
}

double CarController::frontLeftSteerAngle() const {
    CarWheel* fl = frontLeftWheel.get();
    return fl ? fl->steerAngle() : 0.0;
}

// ---- Creation and life cycle ------------------------------------------------------------

void CarController::onCreate() {
    const VehicleSettings& shared = settings();
    if (shared.overrideFixedTimeStep) Time::setFixedDeltaTime(shared.fixedTimeStep);

    rigid = getComponent<PhysicsBody>();
    if (PhysicsBody* body = rigid.get()) body->maxAngularVelocity = shared.maxAngularVelocity;

    std::vector<CarWheel*> wheels;
    object().getComponentsInChildren(wheels, true);
    allWheels.assign(wheels.begin(), wheels.end());
    auto giveModel = [](const Ref<CarWheel>& wheel, const Ref<SceneObject>& model) {
        if (CarWheel* w = wheel.get()) w->wheelModel = model;
    };
    giveModel(frontLeftWheel, frontLeftWheelTransform);
    giveModel(frontRightWheel, frontRightWheelTransform);
    giveModel(rearLeftWheel, rearLeftWheelTransform);
    giveModel(rearRightWheel, rearRightWheelTransform);
    for (size_t i = 0; i < extraRearWheels.size() && i < extraRearWheelTransforms.size(); ++i)
        giveModel(extraRearWheels[i], extraRearWheelTransforms[i]);

    baseSteerAngle = steerAngle;

    contactParticlesRoot = &createObject("All Contact Particles", &object());

    setTorqueCurves();
    createSounds();
    if (useDamage) initDamage();

    if (shared.runEngineAtAwake || externalController) {
        fuelInput = 1;
        engineRunning = true;
    }

    if (SceneObject* body = chassis.get(); body && !body->getComponent<ChassisLean>()) body->addComponent<ChassisLean>();

    if (shared.behaviorType == VehicleSettings::BehaviorType::Tarvoss) {
        tractionHelper = abs = tcs = esp = applyCounterSteering = false;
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

    roadPool = findObjectOfType<road::RoadPool>();
    runState_ = kit::RunState::instance();
}

void CarController::onEnable() {
    startSequence(announcePlayerSpawned());
    currentGear = 0;
    changingGear = false;
}

Sequence CarController::announcePlayerSpawned() {
    co_await EndOfFrame{};
    if (!externalController && playerCarSpawned.subscriberCount() > 0) playerCarSpawned(this);
}

void CarController::onDestroy() {
    if (playerCarDestroyed.subscriberCount() > 0) playerCarDestroyed(this);
}

// ---- The frame and the physics step -----------------------------------------------------

void CarController::onFrame() {
    if (canControl && !externalController) readKeyboard();
    updateSounds();
    resetIfOverturned();
    if (useDamage) repairCar();
    turnSteeringWheel();
    frameValues();
}

void CarController::frameValues() {
    const double dt = Time::deltaTime();
    indicatorTimer += dt;

    double gas = effectiveGas();
    launchProgress = mathf::clamp01(gas >= 0.1 ? launchProgress + gas * dt : launchProgress - dt);

    // Heading error: ±1 at 20 degrees, negative when turned right of the highway.
    Quat rotation = transform().rotation();
    double total = angleBetween(rotation, Quat::identity());
    double yaw = rotation.eulerAngles().y;
    double d = (yaw >= 0 && yaw <= 180) ? -20.0 : 20.0;
    headingError = mathf::clamp(total / d, -1, 1);
}

void CarController::onPhysicsStep() {
    setTorqueCurves();
    updateEngine();
    engineSounds();
    shiftGears();
    updateClutch();
    antiRollBars();
    driftValues();
    revLimiter();
    updateNitrous();
    updateTurbo();
    checkRoadWidth();
    if (useFuelConsumption) burnFuel();
    if (useEngineHeat) updateEngineHeat();
    if (steeringHelper) steerHelper();
    if (tractionHelper) applyTractionHelper();
    if (esp) espCheck();

    PhysicsBody* body = rigid.get();
    if (!body) return;
    if (useHelpersForHighway && roadPool && speed > minimumSpeed)
        body->addForce(Vec3(0, 0, -brakeInput * highwayBrakingHelper), ForceMode::Acceleration);

    if (SceneObject* com = centreOfMass.get()) {
        Vec3 local = transform().rotation().inverse() * (com->transform().position() - transform().position());
        // Moving the centre of mass is not free for the physics world; skip it when it stays.
        if ((local - body->centerOfMass()).sqrLength() > 1e-12) body->setCenterOfMass(local);
    }

    steerHelperLinearVelStrength = steerHelperAngularVelStrength = mathf::lerp(-0.3, 1.0, highwaySteeringHelper / 10.0);
}

// ---- Engine start and stop ----------------------------------------------------------------

void CarController::startEngine() { startSequence(startEngineDelayed()); }

void CarController::startEngine(bool instantStart) {
    if (instantStart) {
        fuelInput = 1;
        engineRunning = true;
    } else {
        startEngine();
    }
}

Sequence CarController::startEngineDelayed() {
    engineRunning = false;
    engineStartSound = CarAudioSources::newAudioSource(object(), "Engine Start AudioSource", 5, 10, 1,
                                                             engineStartClip, false, true, true);
    co_await WaitSeconds{1};
    engineRunning = true;
    fuelInput = 1;
    co_await WaitSeconds{1};
}

void CarController::killEngine() {
    engineRunning = false;
    fuelInput = 0;
}

void CarController::killOrStartEngine() {
    if (engineRunning)
        killEngine();
    else
        startEngine();
}

void CarController::setEngine(bool engineState) {
    if (engineState)
        startEngine();
    else
        killEngine();
}

void CarController::loadControllerType() {
    const VehicleSettings& shared = settings();
    if (shared.controllerType != VehicleSettings::ControllerType::Mobile) return;
    shared.mobileController = Prefs::getInt("ControllerType", 0) != 0 ? VehicleSettings::MobileController::Gyro
                                                                         : VehicleSettings::MobileController::TouchScreen;
}

void CarController::resetOwn() { log("RESETOWN"); }

}  // namespace vehicle
