#include "vehicle/CarWheel.h"

#include "road/RoadPool.h"
#include "vehicle/CarController.h"
#include "vehicle/GroundMaterials.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

// ---- Set-up ---------------------------------------------------------------------------

void CarWheel::onCreate() {
    carController = getComponentInParent<CarController>(true);
    wheelCollider = getComponent<Wheel>();
    if (CarController* car = carController.get()) rigid = car->getComponent<PhysicsBody>();

    std::vector<CarWheel*> below;
    object().getComponentsInChildren(below, true);
    wheelsBelow.clear();
    for (CarWheel* w : below)
        if (w != this) wheelsBelow.emplace_back(w);

    settingsInstance = VehicleSettings::instance();
    groundMaterialsInstance = GroundMaterials::instance();
    Wheel* wheel = wheelCollider.get();
    if (!wheel || !settingsInstance) return;

    PhysicsBody* body = rigid.get();
    if (settingsInstance->useFixedWheelColliders && body) wheel->mass = body->mass / 15;

    forwardFrictionCurve = wheel->forwardFriction;
    sidewaysFrictionCurve = wheel->sidewaysFriction;
    if (settingsInstance->behaviorType == VehicleSettings::BehaviorType::Tarvoss) {
        // The highway tyre: grip peaks early and never falls off, so the car stays planted.
        for (FrictionCurve* curve : {&forwardFrictionCurve, &sidewaysFrictionCurve}) {
            curve->extremumSlip = 0.25;
            curve->extremumValue = 2;
            curve->asymptoteSlip = 2;
            curve->asymptoteValue = 2;
        }
        wheel->forceAppPointDistance = mathf::clamp(wheel->forceAppPointDistance, 0.15, 1);
    }
    wheel->forwardFriction = forwardFrictionCurve;
    wheel->sidewaysFriction = sidewaysFrictionCurve;
}

// ---- Reading the physics wheel --------------------------------------------------------------

double CarWheel::rpm() const {
    const Wheel* w = wheelCollider.get();
    return w ? w->rpm() : 0.0;
}
double CarWheel::steerAngle() const {
    const Wheel* w = wheelCollider.get();
    return w ? w->steerAngle : 0.0;
}
double CarWheel::brakeTorque() const {
    const Wheel* w = wheelCollider.get();
    return w ? w->brakeTorque : 0.0;
}
double CarWheel::motorTorque() const {
    const Wheel* w = wheelCollider.get();
    return w ? w->motorTorque : 0.0;
}
double CarWheel::forwardSlip() const {
    const Wheel* w = wheelCollider.get();
    WheelHit hit;
    return w && w->getGroundHit(hit) ? hit.forwardSlip : 0.0;
}
double CarWheel::sidewaysSlip() const {
    const Wheel* w = wheelCollider.get();
    WheelHit hit;
    return w && w->getGroundHit(hit) ? hit.sidewaysSlip : 0.0;
}

// ---- The physics step -------------------------------------------------------------------

CarWheel::Position CarWheel::position(const CarController& car) const {
    if (car.frontLeftWheel.get() == this) return Position::FrontLeft;
    if (car.frontRightWheel.get() == this) return Position::FrontRight;
    if (car.rearLeftWheel.get() == this) return Position::RearLeft;
    if (car.rearRightWheel.get() == this) return Position::RearRight;
    for (const auto& extra : car.extraRearWheels)
        if (extra.get() == this) return Position::ExtraRear;
    return Position::Other;
}

void CarWheel::onPhysicsStep() {
    CarController* car = carController.get();
    Wheel* wheel = wheelCollider.get();
    // A disabled controller leaves drive, brakes and steering where they were.
    if (!car || !car->isActiveAndEnabled() || !wheel) return;
    if (!positionKnown_) {
        position_ = position(*car);
        positionKnown_ = true;
    }
    const Position where = position_;

    wheelSpeedKmh = wheel->rpm() * wheel->radius / 2.9 * car->transform().lossyScale().y;
    compression = wheel->compression();

    applyDriveTorque(*car, where);
    if (where == Position::FrontLeft || where == Position::FrontRight) applySteering();
    applyBrakes(*car, where);
    if (!car->state.isSleeping) updateFrictions(*car, where);
}

void CarWheel::applyDriveTorque(CarController& car, Position where) {
    using DriveLayout = CarController::DriveLayout;
    const double t0 = car.tuning.engineTorque;
    const bool front = where == Position::FrontLeft || where == Position::FrontRight;
    const bool rear = where == Position::RearLeft || where == Position::RearRight;
    switch (car.tuning.driveLayout) {
        case DriveLayout::FWD:
            if (front) applyMotorTorque(t0);
            break;
        case DriveLayout::RWD:
            if (rear) applyMotorTorque(t0);
            break;
        case DriveLayout::AWD:
            if (front || rear) applyMotorTorque(t0 * 0.5);
            break;
        case DriveLayout::BIASED:
            if (front) applyMotorTorque(t0 * (100 - car.tuning.biasedWheelTorque) / 100 * 0.5);
            if (rear) applyMotorTorque(t0 * car.tuning.biasedWheelTorque / 100 * 0.5);
            break;
    }
    if (where == Position::ExtraRear && car.tuning.applyEngineTorqueToExtraRearWheels) applyMotorTorque(t0);
}

bool CarWheel::isOverTorque() const {
    const CarController* car = carController.get();
    return !car || car->state.speed > car->tuning.maxSpeed || !car->engineRunning;
}

void CarWheel::applyMotorTorque(double torque) {
    CarController* car = carController.get();
    Wheel* wheel = wheelCollider.get();
    if (!car || !wheel) return;

    if (car->tuning.tcs) {
        const double s = forwardSlip();
        if (std::fabs(wheel->rpm()) >= 100) {
            if (s > 0.25) {
                car->state.tcsActive = true;
                torque -= mathf::clamp(s * torque * car->tuning.tcsStrength, 0, car->tuning.engineTorque);
            } else {
                car->state.tcsActive = false;
                torque += mathf::clamp(s * torque * car->tuning.tcsStrength, -car->tuning.engineTorque, 0);
            }
        } else {
            car->state.tcsActive = false;
        }
    }
    if (isOverTorque()) torque = 0;

    const int gear = car->state.currentGear;
    const auto& curves = car->tuning.gearTorqueCurves;
    const double factor = gear >= 0 && gear < static_cast<int>(curves.size())
                              ? curves[gear].evaluate(wheelSpeedKmh * car->state.direction)
                              : 0.0;
    wheel->motorTorque = torque * (1 - car->state.clutchInput) * car->effectiveBoost() * car->effectiveGas() * factor * car->state.direction;
}

void CarWheel::applySteering() {
    CarController* car = carController.get();
    Wheel* wheel = wheelCollider.get();
    if (!car || !wheel) return;
    double angle = car->state.steerAngle * car->steerInput + car->state.headingError * 20;
    if (const road::RoadPool* road = car->roadPool.get()) {
        // Beyond the road edge the driver may only steer back towards the road.
        const double x = car->transform().position().x;
        if (x > road->roadWidth)
            angle = mathf::clamp(angle, -car->state.steerAngle, 0) + car->state.roadAngle * 20;
        else if (x < -road->roadWidth)
            angle = mathf::clamp(angle, 0, car->state.steerAngle) + car->state.roadAngle * 20;
    }
    wheel->steerAngle = angle;
}

void CarWheel::applyBrakeTorque(double brake) {
    CarController* car = carController.get();
    Wheel* wheel = wheelCollider.get();
    if (!car || !wheel) return;
    if (car->tuning.abs && car->effectiveHandbrake() <= 0.1) {
        car->state.absActive = std::fabs(forwardSlip()) * mathf::clamp01(brake) >= car->tuning.absThreshold;
        if (car->state.absActive) brake = 0;
    }
    wheel->brakeTorque = brake;
}

void CarWheel::applyBrakes(CarController& car, Position where) {
    const bool front = where == Position::FrontLeft || where == Position::FrontRight;
    const bool rearPair = where == Position::RearLeft || where == Position::RearRight;
    const double handbrake = car.effectiveHandbrake();
    if (handbrake <= 0.1) {
        const double full = car.tuning.brakeTorque * mathf::clamp01(car.effectiveBrake());
        applyBrakeTorque(front ? full : full * 0.5);
    } else if (rearPair) {
        applyBrakeTorque(car.tuning.brakeTorque * 1.5 * handbrake);
    }

    if (car.tuning.esp && handbrake < 0.5) {
        const double k = car.tuning.brakeTorque * car.tuning.espStrength;
        if (car.state.underSteering) {
            if (where == Position::RearLeft) applyBrakeTorque(k * std::max(0.0, -car.state.rearSlip));
            if (where == Position::RearRight) applyBrakeTorque(k * std::max(0.0, car.state.rearSlip));
        }
        if (car.state.overSteering) {
            if (where == Position::FrontLeft) applyBrakeTorque(k * std::max(0.0, -car.state.frontSlip));
            if (where == Position::FrontRight) applyBrakeTorque(k * std::max(0.0, car.state.frontSlip));
        }
    }
}

void CarWheel::updateFrictions(const CarController& car, Position where) {
    Wheel* wheel = wheelCollider.get();
    WheelHit hit;
    if (!wheel->getGroundHit(hit)) {
        wheelSlipAmountForward = wheelSlipAmountSideways = totalSlip = 0;
        return;
    }
    wheelSlipAmountForward = hit.forwardSlip;
    wheelSlipAmountSideways = hit.sidewaysSlip;
    totalSlip = std::fabs(hit.forwardSlip) + std::fabs(hit.sidewaysSlip);

    const GroundMaterials::GroundMaterialFrictions* entry = nullptr;
    const int layer = hit.collider ? hit.collider->object().layer() : -1;
    if (layer == groundLayer_ && groundEntry_) {
        entry = static_cast<const GroundMaterials::GroundMaterialFrictions*>(groundEntry_);
    } else if (groundMaterialsInstance) {
        entry = groundMaterialsInstance->forLayer(layer);
        groundLayer_ = layer;
        groundEntry_ = entry;
    }
    // Without a ground table every surface grips like asphalt.
    const double forward = entry ? entry->forwardStiffness : 1.0;
    const double sideways = entry ? entry->sidewaysStiffness : 1.0;
    const bool rearPair = where == Position::RearLeft || where == Position::RearRight;
    const double k = rearPair && car.effectiveHandbrake() > 0.7 ? 0.7 : 1.0;

    wheel->forwardFriction.stiffness = forwardFrictionCurve.stiffness = forward;
    wheel->sidewaysFriction.stiffness = sidewaysFrictionCurve.stiffness = k * sideways * tractionHelpedSidewaysStiffness;
    if (entry) {
        wheel->dampingRate = entry->damp;
        audioClip = entry->groundSound;
    }
}

void CarWheel::describe(Fields& f) {
    f("_wheelCollider", wheelCollider);
    f("carController", carController);
    f("wheelModel", wheelModel);
    f("wheelRotation", wheelRotation);
    f("camber", camber);
    f("startSlipValue", startSlipValue);
    f("forwardFrictionCurve", forwardFrictionCurve);
    f("sidewaysFrictionCurve", sidewaysFrictionCurve);
    f("audioClip", audioClip);
    f("tractionHelpedSidewaysStiffness", tractionHelpedSidewaysStiffness);
    f("minForwardStiffness", minForwardStiffness);
    f("maxForwardStiffness", maxForwardStiffness);
    f("minSidewaysStiffness", minSidewaysStiffness);
    f("maxSidewaysStiffness", maxSidewaysStiffness);
}

}  // namespace vehicle
