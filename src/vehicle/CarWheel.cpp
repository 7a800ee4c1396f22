#include "vehicle/CarWheel.h"

#include "platform/window.h"
#include "vehicle/CarController.h"
#include "vehicle/GroundMaterials.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/WheelSkidSound.h"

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
    WheelSkidSound::setUp(*this);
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

// ---- The wheel model ---------------------------------------------------------------------

void CarWheel::onFrame() {
    if (!wheelModel) {
        // Only the model's part of the wheel stops: switching the whole component off would
        // also take the wheel's drive and grip from the car.
        if (!modelMissing_) {
            const CarController* car = carController.get();
            logLine(object().name(), " wheel of the ", car ? car->object().name() : std::string_view(),
                    " is missing wheel model. This wheel is disabled");
            modelMissing_ = true;
        }
        return;
    }
    // Nothing game play reads: a run nobody watches leaves the models where they are.
    if (!Window::isDrawing()) return;
    const CarController* car = carController.get();
    if (!car || !car->enabled() || car->state.isSleeping) return;
    alignWheelModel();
}

void CarWheel::modelPose(Vec3& position, Quat& rotation) const {
    const Wheel* wheel = wheelCollider.get();
    const Transform& t = transform();
    // From the wheel's own (interpolated) frame rather than the physics step's pose, so the
    // model moves with the drawn body between steps. It rides the suspension: a model hung at
    // full travel would sink into the road by as much as the car's weight compresses it.
    // A car on show is held in place and not carried by its wheels: its models stay where the
    // template put them, on the ground the car stands on.
    const PhysicsBody* body = rigid.get();
    if (body && body->isKinematic) {
        position = t.transformPoint(modelRestPosition_);
    } else {
        const double travel = wheel ? wheel->suspensionDistance * (1.0 - wheel->compression()) : 0.0;
        position = t.transformPoint(wheel ? wheel->center : Vec3{}) - t.up() * travel;
    }
    // The left wheels lean the other way round the forward axis, so both tops lean in.
    const double side = t.localPosition().x <= 0 ? -1.0 : 1.0;
    rotation = t.rotation() * Quat::angleAxis(steerAngle(), Vec3::up()) *
               Quat::angleAxis(camber * side, Vec3::forward()) * Quat::angleAxis(wheelRotation, Vec3::right()) *
               modelRest_;
}

void CarWheel::alignWheelModel() {
    SceneObject* model = wheelModel.get();
    if (!modelRestTaken_) {
        modelRest_ = transform().rotation().inverse() * model->transform().rotation();
        modelRestPosition_ = transform().inverseTransformPoint(model->transform().position());
        modelRestTaken_ = true;
    }
    // rpm to degrees per second is x 6; kept in one turn so the angle never loses precision.
    wheelRotation = std::fmod(wheelRotation + rpm() * 6.0 * Time::deltaTime(), 360.0);
    Vec3 position;
    Quat rotation;
    modelPose(position, rotation);
    model->transform().setPositionAndRotation(position, rotation);
}

// ---- The physics step -------------------------------------------------------------------

void CarWheel::refreshReport(double carScaleY) {
    const Wheel* wheel = wheelCollider.get();
    if (!wheel) return;
    report_.speedKmh = wheel->rpm() * wheel->radius / 2.9 * carScaleY;
    report_.compression = wheel->compression();
}

void CarWheel::drive(const WheelCommand& command) {
    Wheel* wheel = wheelCollider.get();
    if (!wheel) return;
    driveCut_ = command.driveCut;
    if (command.drives) wheel->motorTorque = command.motorTorque;
    if (command.steers) wheel->steerAngle = command.steerAngle;
    if (command.brakes) wheel->brakeTorque = command.brakeTorque;
    if (command.updateGrip) {
        updateFrictions(command.handbrakeGrip);
        const PhysicsBody* body = rigid.get();
        WheelSkidSound::step(*this, body ? body->velocity().length() : 0.0);
    }
}

void CarWheel::updateFrictions(double handbrakeGrip) {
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
    const double k = handbrakeGrip;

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
