// Life cycle, operations, the order of the controller's per-frame and per-step work, and
// the field list.

#include "vehicle/CarController.h"

#include <cassert>

#include "kit/RunState.h"
#include "kit/HighwaySettings.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "road/RoadPool.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"
#include "vehicle/ChassisLean.h"
#include "vehicle/VehicleSceneManager.h"

namespace vehicle {
using namespace engine;

const VehicleSettings& CarController::settings() const {
    // The pointer is mutable so that this const getter can fill it on the first call; later calls
    // skip the lookup.
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    // The game ships the resource; without it no car could be set up at all.
    assert(settingsInstance && "the resource \"VMX Assets/VMX_Settings\" is missing or faulty");
    return *settingsInstance;
}

ClipRef CarController::sirenClip() const {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    // Callers get a null clip when there are no highway settings, so they must be ready for one.
    return kit ? kit->sirenAudioClip : nullptr;
}

// ---- Effective inputs ------------------------------------------------------------------

double CarController::effectiveGas() const {
    // Ignition at or below 0.25 counts as off. These cuts come before the pedals are looked at, so
    // they hold in reverse too.
    if (fuelInput <= 0.25 || state.changingGear || state.cutGas) return 0;
    if (Gearbox::isAutomatic(*this) && state.direction != 1) return mathf::clamp01(brakeInput);
    // The minimum gas is added before the clamp: pedal 0.3 with minimum 0.2 gives 0.5, and an
    // on-screen pedal of 2 gives 1. The reverse case above gets no minimum.
    return mathf::clamp01(gasInput + state.minGasInput);
}

double CarController::effectiveBrake() const {
    // Comes first, so no pedal and no gearbox mode can brake the car at or below its minimum
    // speed.
    if (state.speed <= tuning.minimumSpeed) return 0;
    // With the automatic gearbox the pedals swap roles whenever the direction is not 1, the mirror
    // of effectiveGas(): there the brake pedal drives and the gas pedal brakes. A manual car skips
    // this block, so its brake pedal always brakes.
    if (Gearbox::isAutomatic(*this)) {
        if (state.cutGas) return 0;
        if (state.direction != 1) return mathf::clamp01(gasInput);
    }
    return mathf::clamp01(brakeInput);
}

double CarController::effectiveBoost() const {
    // The result is a factor, so 1 leaves the drive unchanged. The gas tested is the effective
    // one: a gear change, which brings that to 0, also suspends the boost. Nitrous of exactly 5 is
    // already too little.
    return tuning.useNitrous && state.nitrous > 5 && effectiveGas() >= 0.5 ? boostInput : 1.0;
}

// The limit itself counts here, unlike in effectiveBrake(): with a minimum of 20, a car at exactly
// 20 has a handbrake but no foot brake.
double CarController::effectiveHandbrake() const { return state.speed >= tuning.minimumSpeed ? handbrakeInput : 0.0; }

void CarController::stopEngineIfTankEmpty() {
    // Clears the ignition as well as the running flag, because effectiveGas() looks at the
    // ignition only.
    if (state.fuelTank > 0) return;
    engineRunning = false;
    fuelInput = 0;
}

double CarController::forwardVelocity() const {
    PhysicsBody* body = rigid.get();
    // Turning the world velocity into the car's own frame makes z the part along its nose:
    // sideways sliding is left out, and rolling backwards gives a negative value.
    return body ? transform().inverseTransformDirection(body->velocity()).z : 0.0;
}

double CarController::frontLeftSteerAngle() const {
    CarWheel* fl = frontLeftWheel.get();
    return fl ? fl->steerAngle() : 0.0;
}

// ---- Creation and life cycle ------------------------------------------------------------

void CarController::onCreate() {
    // The settings come first because the steps below read them. The body and the wheels are
    // looked up before the parts are set up, since each part receives the whole car.
    const VehicleSettings& shared = settings();
    // The step length is global, so creating one car with this switch on changes it for everything
    // that runs on the physics step.
    if (shared.overrideFixedTimeStep) Time::setFixedDeltaTime(shared.fixedTimeStep);

    rigid = getComponent<PhysicsBody>();
    if (PhysicsBody* body = rigid.get()) body->maxAngularVelocity = shared.maxAngularVelocity;

    std::vector<CarWheel*> wheels;
    object().getComponentsInChildren(wheels, true);
    allWheels.assign(wheels.begin(), wheels.end());
    // Passes over a wheel that is not fitted, so cars with fewer wheels need no special case.
    auto giveModel = [](const Ref<CarWheel>& wheel, const Ref<SceneObject>& model) {
        if (CarWheel* w = wheel.get()) w->wheelModel = model;
    };
    giveModel(frontLeftWheel, frontLeftWheelTransform);
    giveModel(frontRightWheel, frontRightWheelTransform);
    giveModel(rearLeftWheel, rearLeftWheelTransform);
    giveModel(rearRightWheel, rearRightWheelTransform);
    // Pairs by index up to the shorter list: four wheels with two models give two pairs, and the
    // other wheels keep the model they have.
    for (size_t i = 0; i < extraRearWheels.size() && i < extraRearWheelTransforms.size(); ++i)
        giveModel(extraRearWheels[i], extraRearWheelTransforms[i]);

    // Taken before the preset below may clamp the steering angle: a car set to 50 keeps 50 as its
    // base while its working angle becomes 40.
    state.baseSteerAngle = state.steerAngle;

    // Made even for a car without damage, because onContactEnter() calls damage.contact() for that
    // car as well.
    damage.contactParticlesRoot = &createObject("All Contact Particles", &object());

    gearbox.rebuildTables(*this);
    sounds.create(*this);
    // This is the only call of init() here, while onFrame() repairs whenever `useDamage` is set.
    // The switch therefore has to be on before the car is created.
    if (tuning.useDamage) damage.init(*this);

    // Sets both values directly instead of calling startEngine(), so the car runs at once, without
    // the one-second wait or the start sound.
    if (shared.runEngineAtAwake || externalController) {
        fuelInput = 1;
        engineRunning = true;
    }

    // Added only when absent, so a chassis whose template already carries the component does not
    // lean twice.
    if (SceneObject* body = chassis.get(); body && !body->getComponent<ChassisLean>()) body->addComponent<ChassisLean>();

    // This preset overrides what the template chose for the aids. Anti-roll and drag are only
    // raised to a floor: an anti-roll of 3000 becomes 5000, while 8000 stays.
    if (shared.behaviorType == VehicleSettings::BehaviorType::Tarvoss) {
        tuning.tractionHelper = tuning.abs = tuning.tcs = tuning.esp = tuning.applyCounterSteering = false;
        tuning.steeringHelper = true;
        tuning.steerHelperAngularVelStrength = 1;
        tuning.antiRollFrontHorizontal = std::max(tuning.antiRollFrontHorizontal, 5000.0);
        tuning.antiRollRearHorizontal = std::max(tuning.antiRollRearHorizontal, 5000.0);
        state.steerAngle = mathf::clamp(state.steerAngle, 10, 40);
        if (PhysicsBody* body = rigid.get()) {
            body->drag = std::max(body->drag, 0.1);
            body->angularDrag = std::max(body->angularDrag, 5.0);
        }
    }

    roadPool = findObjectOfType<road::RoadPool>();
    // May be null; checkRoadWidth() then acts as if the game had started. The field is private and
    // set only here, so a run state that appears later is not picked up.
    runState_ = kit::RunState::instance();
}

void CarController::onEnable() {
    // Runs on every enable, so a player car that is switched off and on again is announced again.
    startSequence(announcePlayerSpawned());
    state.currentGear = 0;
    // A flag left true from before would hold effectiveGas() at 0, so the car comes back with no
    // gear change pending.
    state.changingGear = false;
}

Sequence CarController::announcePlayerSpawned() {
    // Waiting out the frame gives an AI driver set up in the same frame time to claim the car.
    // `externalController` is read only after the wait, so such a car is not announced as a
    // player's.
    co_await EndOfFrame{};
    if (!externalController && playerCarSpawned.subscriberCount() > 0) playerCarSpawned(this);
}

void CarController::onDestroy() {
    // Subscribers receive a car that is on its way out: they should forget the pointer, not keep
    // it.
    if (playerCarDestroyed.subscriberCount() > 0) playerCarDestroyed(this);
}

// ---- The frame and the physics step -----------------------------------------------------

void CarController::onFrame() {
    // Read before the other work, so frameValues() below sees this frame's pedals. An AI-driven
    // car skips the keys, which would otherwise overwrite its driver's inputs.
    if (canControl && !externalController) keyboard.read(*this);
    sounds.frame(*this);
    resets.resetIfOverturned(*this);
    if (tuning.useDamage) damage.repair(*this);
    turnSteeringWheel();
    frameValues();
}

void CarController::frameValues() {
    const double dt = Time::deltaTime();
    // Runs on whether or not an indicator is lit.
    indicatorTimer += dt;

    double gas = effectiveGas();
    // Rises by the gas per second and falls by 1 per second, within 0..1. At half gas it takes 2 s
    // to fill and, once released, 1 s to empty; gas under 0.1 counts as released.
    state.launchProgress = mathf::clamp01(gas >= 0.1 ? state.launchProgress + gas * dt : state.launchProgress - dt);

    // Heading error: ±1 at 20 degrees, negative when turned right of the highway.
    Quat rotation = transform().rotation();
    double total = angleBetween(rotation, Quat::identity());
    double yaw = rotation.eulerAngles().y;
    // The angle between two rotations has no sign, so yaw supplies it: yaw 10 gives 10 / -20 =
    // -0.5, yaw 350 gives 10 / 20 = 0.5. Pitch and roll are part of the angle too, so a nose
    // raised 5 degrees at yaw 0 reads -0.25.
    double d = (yaw >= 0 && yaw <= 180) ? -20.0 : 20.0;
    state.headingError = mathf::clamp(total / d, -1, 1);
}

void CarController::onPhysicsStep() {
    // First, so that a top speed changed since the last step, by the booster for one, is in the
    // gear tables before the engine and the gearbox use them.
    gearbox.rebuildTables(*this);
    carEngine.update(*this);
    sounds.engineStep(*this);
    gearbox.step(*this);
    carEngine.clutch(*this);
    aids.antiRollBars(*this);
    aids.driftValues(*this);
    carEngine.revLimiter(*this);
    carEngine.nitrous(*this);
    carEngine.turbo(*this);
    // May move the car and set its velocity in the middle of the step, so the aids and the
    // drivetrain below already work on the car as put back.
    resets.checkRoadWidth(*this);
    if (tuning.useFuelConsumption) carEngine.burnFuel(*this);
    if (tuning.useEngineHeat) carEngine.heat(*this);
    if (tuning.steeringHelper) aids.steerHelper(*this);
    if (tuning.tractionHelper) aids.tractionHelper(*this);
    if (tuning.esp) aids.stabilityCheck(*this);
    // Last: the wheels get what the whole step decided.
    drivetrain.step(*this);

    PhysicsBody* body = rigid.get();
    // Without a body the braking force, the centre of mass and the helper strengths below are all
    // left as they are.
    if (!body) return;
    // Uses the raw brake pedal and pushes along the world's -z, whichever way the car points.
    // Pedal 0.5 with a helper of 4 asks for an acceleration of 2 against the road direction. It
    // stops at the minimum speed, as effectiveBrake() does.
    if (tuning.useHelpersForHighway && roadPool && state.speed > tuning.minimumSpeed)
        body->addForce(Vec3(0, 0, -brakeInput * tuning.highwayBrakingHelper), ForceMode::Acceleration);

    if (SceneObject* com = centreOfMass.get()) {
        // The world offset is turned back by the car's rotation, which gives the marker's place in
        // the car's axes; scale does not enter. The limit below is on the squared length, so
        // shifts up to a millionth of a metre are ignored.
        Vec3 local = transform().rotation().inverse() * (com->transform().position() - transform().position());
        // Moving the centre of mass is not free for the physics world; skip it when it stays.
        if ((local - body->centerOfMass()).sqrLength() > 1e-12) body->setCenterOfMass(local);
    }

    // Overwrites both strengths at the end of every step, so a value set elsewhere lasts for one
    // step at most; to tune them, change `highwaySteeringHelper`. 0 gives -0.3, 5 gives 0.35 and
    // 10 gives 1. steerHelper() ran earlier, so it sees a change one step later.
    tuning.steerHelperLinearVelStrength = tuning.steerHelperAngularVelStrength = mathf::lerp(-0.3, 1.0, tuning.highwaySteeringHelper / 10.0);
}

void CarController::onContactEnter(const Contact& contact) {
    // The point count is checked here because point(0) is read below without another test. A hit
    // of exactly the minimum force counts.
    if (contact.pointCount < 1 || contact.relativeVelocity.length() < tuning.minimumCollisionForce) return;
    if (playerCarCollision.subscriberCount() > 0 && VehicleSceneManager::instance()->activePlayerVehicle.get() == this)
        playerCarCollision(this, contact);
    // Called whatever `useDamage` says, and after the event, so subscribers hear of the hit before
    // the car's damage part handles it.
    damage.contact(*this, contact);
    // A car that takes no damage (the player's) still sounds its crashes; the clip comes
    // from the sounds' own random stream, so a hit heard changes nothing else of the run.
    const SceneObject* parent = object().parent();
    // The sound needs a clip to pick from, another object on a layer in `damageFilter`, and a
    // contact that was not made by a collider on the car's parent object.
    const ContactPoint& first = contact.point(0);
    if (!tuning.useDamage && !crashClips().empty() && contact.object &&
        (tuning.damageFilter & layerBit(contact.object->layer())) &&
        !(first.thisCollider && parent && &first.thisCollider->object() == parent))
        sounds.playCrash(*this, contact, CarSounds::pick(crashClips()));
}

// ---- Engine start and stop ----------------------------------------------------------------

void CarController::startEngine() { startSequence(startEngineDelayed()); }

void CarController::startEngine(bool instantStart) {
    if (instantStart) {
        // The immediate way: no wait and no start sound. It sets the same two values that the
        // delayed sequence reaches after its first second.
        fuelInput = 1;
        engineRunning = true;
    } else {
        startEngine();
    }
}

Sequence CarController::startEngineDelayed() {
    // Holds the engine off while the starter is heard; the ignition keeps its old value until
    // second 1.
    engineRunning = false;
    // The source plays at once and destroys itself after the clip, so `engineStartSound` refers to
    // an object that goes away by itself.
    sounds.engineStartSound = CarAudioSources::newAudioSource(object(), "Engine Start AudioSource", 5, 10, 1,
                                                             tuning.engineStartClip, false, true, true);
    co_await WaitSeconds{1};
    // Set without looking at what happened during the wait: a killEngine() call within that second
    // does not hold the engine off.
    engineRunning = true;
    fuelInput = 1;
    co_await WaitSeconds{1};
}

void CarController::killEngine() {
    engineRunning = false;
    // Both values must drop: the flag stops the drive torque, the ignition brings effectiveGas()
    // to 0.
    fuelInput = 0;
}

void CarController::killOrStartEngine() {
    // Decides on the flag alone, which is still false during the first second of a start.
    if (engineRunning)
        killEngine();
    else
        startEngine();
}

void CarController::setEngine(bool engineState) {
    // Takes the delayed way even when the engine already runs, so the flag drops for a second and
    // the start sound plays again.
    if (engineState)
        startEngine();
    else
        killEngine();
}

void CarController::loadControllerType() {
    const VehicleSettings& shared = settings();
    // With any other controller type the stored choice is neither read nor applied.
    if (shared.controllerType != VehicleSettings::ControllerType::Mobile) return;
    // Tilt chosen on a phone and the saved game carried to a machine without a tilt sensor:
    // the buttons steer there, and the choice stays stored for the phone.
    const bool tilt = Prefs::getInt("ControllerType", 0) != 0 && Input::hasAccelerometer();
    // Written to the shared settings, so the choice holds for every car. A missing preference
    // reads as 0, which means the buttons.
    shared.mobileController = tilt ? VehicleSettings::MobileController::Gyro : VehicleSettings::MobileController::TouchScreen;
}

// ---- The cockpit steering wheel -----------------------------------------------------------

void CarController::turnSteeringWheel() {
    SceneObject* wheel = steeringWheel.get();
    if (!wheel) return;
    Transform& t = wheel->transform();
    // Until it has been taken from the model, the rest pose reads as no rotation at all.
    if (angleBetween(steeringWheelRestRotation, Quat::identity()) < 1e-6)
        steeringWheelRestRotation = t.localRotation();
    const double steer = frontLeftSteerAngle();
    // The model turns further than the front wheels: 20 degrees of steering with a multiplier of 3
    // turns it by 60.
    const double a = steer * tuning.steeringWheelAngleMultiplier;
    switch (tuning.steeringWheelRotateAround) {
        case SteeringWheelRotateAround::XAxis:
            // The turn is multiplied on the right of the rest pose, so it goes round the model's
            // own axis, however the wheel is tilted in the cockpit. It starts from the rest pose
            // each frame, so turns do not add up.
            t.setLocalRotation(steeringWheelRestRotation * Quat::angleAxis(a, Vec3::right()));
            break;
        case SteeringWheelRotateAround::YAxis:
            t.setLocalRotation(steeringWheelRestRotation * Quat::angleAxis(a, Vec3::up()));
            break;
        case SteeringWheelRotateAround::ZAxis:
            if (steer >= -1 && steer <= 1)
                t.setLocalRotation(Quat::identity());
            else
                t.setLocalRotation((steeringWheelRestRotation * Quat::angleAxis(a, Vec3::forward())).inverse());
            break;
    }
}

// The field list, for templates, copies and dumps. Values computed at run time (speeds,
// engine state, aid states) are listed too, so a copied car carries its state.

void CarController::describe(engine::Fields& f) {
    // The strings identify the values, and many differ from the C++ names. A field can be renamed
    // freely here, but changing its string cuts it off from templates that use the old one.
    f("canControl", canControl);
    f("engineRunning", engineRunning);
    f("speed", state.speed);
    f("maxspeed", tuning.maxSpeed);
    f("engineTorque", tuning.engineTorque);
    f("minEngineRPM", tuning.minEngineRpm);
    f("maxEngineRPM", tuning.maxEngineRpm);
    f("engineInertia", tuning.engineInertia);
    f("gasInput", gasInput);
    f("brakeInput", brakeInput);
    f("steerInput", steerInput);
    f("handbrakeInput", handbrakeInput);
    f("boostInput", boostInput);
    f("fuelInput", fuelInput);
    f("permanentGas", permanentGas);
    f("lowBeamHeadLightsOn", lowBeamHeadLightsOn);
    f("highBeamHeadLightsOn", highBeamHeadLightsOn);
    f("useDamage", tuning.useDamage);
    f("minimumSpeed", tuning.minimumSpeed);
    f("useHelpersForHighway", tuning.useHelpersForHighway);
    f("highwaySteeringHelper", tuning.highwaySteeringHelper);
    f("highwayBrakingHelper", tuning.highwayBrakingHelper);
    f("COM", centreOfMass);
    f("currentGear", state.currentGear);
    f("direction", state.direction);
    f("NGear", neutralGear);
    f("useNOS", tuning.useNitrous);
    f("NoS", state.nitrous);

    f("rigid", rigid);
    f("isSleeping", state.isSleeping);
    f("externalController", externalController);
    f("FrontLeftWheelTransform", frontLeftWheelTransform);
    f("FrontRightWheelTransform", frontRightWheelTransform);
    f("RearLeftWheelTransform", rearLeftWheelTransform);
    f("RearRightWheelTransform", rearRightWheelTransform);
    f("FrontLeftWheelCollider", frontLeftWheel);
    f("FrontRightWheelCollider", frontRightWheel);
    f("RearLeftWheelCollider", rearLeftWheel);
    f("RearRightWheelCollider", rearRightWheel);
    f("allWheelColliders", allWheels);
    f("ExtraRearWheelsTransform", extraRearWheelTransforms);
    f("ExtraRearWheelsCollider", extraRearWheels);
    f("applyEngineTorqueToExtraRearWheelColliders", tuning.applyEngineTorqueToExtraRearWheels);
    f("SteeringWheel", steeringWheel);
    // Listed so that a car copied in mid-turn keeps the true rest pose. Otherwise
    // turnSteeringWheel() would take the turned pose for it.
    f("orgSteeringWheelRot", steeringWheelRestRotation);
    f("steeringWheelRotateAround", tuning.steeringWheelRotateAround);
    f("steeringWheelAngleMultiplier", tuning.steeringWheelAngleMultiplier);
    f("_wheelTypeChoise", tuning.driveLayout);
    f("biasedWheelTorque", tuning.biasedWheelTorque);

    f("semiAutomaticGear", tuning.semiAutomaticGear);
    f("canGoReverseNow", state.canGoReverseNow);
    f("engineTorqueCurve", tuning.gearTorqueCurves);
    f("targetSpeedForGear", tuning.targetSpeedForGear);
    f("maxSpeedForGear", tuning.maxSpeedForGear);
    f("brakeTorque", tuning.brakeTorque);
    f("useRevLimiter", tuning.useRevLimiter);
    f("useExhaustFlame", tuning.useExhaustFlame);
    f("useClutchMarginAtFirstGear", tuning.useClutchMarginAtFirstGear);
    f("steerAngle", state.steerAngle);
    f("highspeedsteerAngle", tuning.highSpeedSteerAngle);
    f("highspeedsteerAngleAtspeed", tuning.highSpeedSteerAngleAtSpeed);
    f("antiRollFrontHorizontal", tuning.antiRollFrontHorizontal);
    f("antiRollRearHorizontal", tuning.antiRollRearHorizontal);
    f("antiRollVertical", tuning.antiRollVertical);
    f("downForce", tuning.downForce);
    // The top speed belonging to the gear tables, which are listed above; the shifting threshold
    // follows further down. With them a copy can tell whether its tables still fit.
    f("orgMaxSpeed", state.gearTablesMaxSpeed);
    f("resetTime", state.stuckTime);
    // onCreate() sets this again from `steerAngle`, so a value given before creation does not
    // last.
    f("orgSteerAngle", state.baseSteerAngle);
    f("useFuelConsumption", tuning.useFuelConsumption);
    f("fuelTankCapacity", tuning.fuelTankCapacity);
    f("fuelTank", state.fuelTank);
    f("fuelConsumptionRate", tuning.fuelConsumptionRate);
    f("useEngineHeat", tuning.useEngineHeat);
    f("engineHeat", state.engineHeat);
    f("engineCoolingWaterThreshold", tuning.engineCoolingWaterThreshold);
    f("engineHeatRate", tuning.engineHeatRate);
    f("engineCoolRate", tuning.engineCoolRate);
    f("totalGears", tuning.totalGears);
    f("gearShiftingDelay", tuning.gearShiftingDelay);
    f("gearShiftingThreshold", tuning.gearShiftingThreshold);
    f("clutchInertia", tuning.clutchInertia);
    f("orgGearShiftingThreshold", state.gearTablesShiftingThreshold);
    f("changingGear", state.changingGear);
    f("launched", state.launchProgress);
    f("autoGenerateGearCurves", tuning.autoGenerateGearCurves);
    f("autoGenerateTargetSpeedsForChangingGear", tuning.autoGenerateTargetSpeedsForChangingGear);

    f("audioType", tuning.audioType);
    f("autoCreateEngineOffSounds", tuning.autoCreateEngineOffSounds);
    f("engineStartClip", tuning.engineStartClip);
    f("engineClipHigh", tuning.engineClipHigh);
    f("engineClipMed", tuning.engineClipMed);
    f("engineClipLow", tuning.engineClipLow);
    f("engineClipIdle", tuning.engineClipIdle);
    f("engineClipHighOff", tuning.engineClipHighOff);
    f("engineClipMedOff", tuning.engineClipMedOff);
    f("engineClipLowOff", tuning.engineClipLowOff);
    f("hornClip", tuning.hornClip);
    f("minEngineSoundPitch", tuning.minEngineSoundPitch);
    f("maxEngineSoundPitch", tuning.maxEngineSoundPitch);
    f("minEngineSoundVolume", tuning.minEngineSoundVolume);
    f("maxEngineSoundVolume", tuning.maxEngineSoundVolume);

    f("clutchInput", state.clutchInput);
    f("cutGas", state.cutGas);
    f("idleInput", state.idleInput);
    f("minGasInput", state.minGasInput);
    f("rawEngineRPM", state.rawEngineRpm);
    f("engineRPM", state.engineRpm);

    f("chassis", chassis);
    f("chassisVerticalLean", tuning.chassisVerticalLean);
    f("chassisHorizontalLean", tuning.chassisHorizontalLean);
    f("indicatorsOn", indicatorsOn);
    f("indicatorTimer", indicatorTimer);

    f("deformableMeshFilters", damage.deformableMeshFilters);
    f("damageFilter", tuning.damageFilter);
    f("randomizeVertices", tuning.randomizeVertices);
    f("damageRadius", tuning.damageRadius);
    f("minimumVertDistanceForDamagedMesh", tuning.minimumVertDistanceForDamagedMesh);
    f("repairNow", damage.repairNow);
    f("repaired", damage.repaired);
    f("maximumDamage", tuning.maximumDamage);
    f("minimumCollisionForce", tuning.minimumCollisionForce);
    f("damageMultiplier", tuning.damageMultiplier);
    f("maximumContactSparkle", tuning.maximumContactSparkle);
    f("localVector", damage.dentPush);
    f("rot", damage.dentRotation);

    f("ABS", tuning.abs);
    f("TCS", tuning.tcs);
    f("ESP", tuning.esp);
    f("steeringHelper", tuning.steeringHelper);
    f("tractionHelper", tuning.tractionHelper);
    f("ABSThreshold", tuning.absThreshold);
    f("TCSThreshold", tuning.tcsThreshold);
    f("TCSStrength", tuning.tcsStrength);
    f("ESPThreshold", tuning.espThreshold);
    f("ESPStrength", tuning.espStrength);
    // This and the next value are recomputed from `highwaySteeringHelper` on each step of a car
    // with a body, so a template's number has only a brief effect.
    f("steerHelperLinearVelStrength", tuning.steerHelperLinearVelStrength);
    f("steerHelperAngularVelStrength", tuning.steerHelperAngularVelStrength);
    f("tractionHelperStrength", tuning.tractionHelperStrength);
    f("applyCounterSteering", tuning.applyCounterSteering);
    f("counterSteeringFactor", tuning.counterSteeringFactor);
    f("NoSConsumption", tuning.nitrousConsumption);
    f("NoSRegenerateTime", state.nitrousRegenerateTime);
    f("useTurbo", tuning.useTurbo);

    // Holds the heading error from frameValues(), -1..1, and not an angle in degrees.
    f("verticalAngle", state.headingError);
    // The five booster values belong together: `running` without the saved four would leave end()
    // to write their defaults of 0 into the tuning.
    f("a", resets.booster.running);
    f("aa", resets.booster.savedMaxSpeed);
    f("bb", resets.booster.savedEngineTorque);
    f("cc", resets.booster.savedMaxEngineRpm);
    f("dd", resets.booster.savedMinEngineRpm);
}

}  // namespace vehicle
