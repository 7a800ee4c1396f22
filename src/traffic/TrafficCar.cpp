#include "traffic/TrafficCar.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "kit/RunState.h"
#include "kit/HighwaySettings.h"
#include "platform/window.h"
#include "traffic/TrafficPool.h"
#include "vehicle/CarLamp.h"

namespace traffic {
using engine::Quat;
using engine::Vec3;
namespace mathf = engine::mathf;

namespace {

constexpr double kNothingAhead = 50;         ///< m, the distance that means a free road
constexpr double kStopDistance = 10;         ///< m, at or below this the car stands
constexpr double kSpeedUpPeriod = 4;         ///< s
constexpr int kChangeLinesMin = 15;          ///< s, shortest lane-change interval
constexpr int kChangeLinesMax = 45;          ///< s, excluded
constexpr double kLaneArrival = 0.5;         ///< m from the target lane's centre
constexpr double kLaneChangeYaw = 5;         ///< degrees
constexpr double kSpawnProtection = 0.5;     ///< s after a placement in which contacts are ignored
constexpr double kBrakeGlow = 0.3;           ///< brake light intensity with head lights on
constexpr double kLightFollow = 10;          ///< 1/s, how fast lights follow their target
constexpr double kWheelSpin = 20;            ///< degrees per metre of desired speed per second
// Traffic lamps are seen from further off than the player's own: their flares are brighter
// than a car lamp's, and held below a glare that would hide the car up close.
constexpr double kFlareBrightness = 6;
constexpr double kFlareMost = 0.4;

/// The kit's traffic layer mask; a mask of layer 8 when the kit properties are missing.
engine::LayerMask trafficCarsLayer() {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    return kit ? kit->trafficCarsLayer : engine::layerBit(8);
}

void setVertexLit(engine::Light* light) {
    if (light) light->renderMode = engine::LightRenderMode::ForceVertex;
}

/// 1 while the blink clock is in the first half of its second, else 0.
double blink(double timer) { return timer < 0.5 ? 1.0 : 0.0; }

}  // namespace

void TrafficCar::describe(engine::Fields& f) {
    f("KX_GamePlayHandlerInstance", runState);
    f("KX_TrafficPoolingInstance", trafficPool);
    f("rigid", rigid);
    f("immobilized", immobilized);
    f("bodyCollider", bodyCollider);
    f("triggerCollider", triggerCollider);
    f("changingLines", laneChange);
    f("currentLine", currentLane);
    f("maximumSpeed", maximumSpeed);
    f("_maximumSpeed", baseMaximumSpeed);
    f("desiredSpeed", desiredSpeed);
    f("distance", distance);
    f("steeringAngle", targetHeading);
    f("wheelModels", wheelModels);
    f("wheelRotation", wheelRotation);
    f("headLights", headLights);
    f("brakeLights", brakeLights);
    f("signalLights", signalLights);
    f("headlightsOn", headlightsOn);
    f("brakingOn", brakingOn);
    f("signalsOn", signalsOn);
    f("signalTimer", signalTimer);
    f("spawnProtection", spawnProtection);
    f("engineSound", engineSound);
    f("engineSoundSource", engineSoundSource);
}

void TrafficCar::messages(engine::MessageTable<TrafficCar>& t) {
    t.on<&TrafficCar::changeLanes>("ChangeLines");
    t.on<&TrafficCar::restartDriving>("OnReAligned");
}

kit::RunState* TrafficCar::run() {
    if (!runState) runState = kit::RunState::instance();
    return runState.get();
}

TrafficPool* TrafficCar::pool() {
    if (!trafficPool) trafficPool = TrafficPool::instance();
    return trafficPool.get();
}

// ---- Creation ---------------------------------------------------------------------------

void TrafficCar::onCreate() {
    rigid = getComponent<engine::PhysicsBody>();
    if (engine::PhysicsBody* body = rigid.get()) {
        body->drag = 1;
        body->angularDrag = 4;
        body->maxAngularVelocity = 2.5;
    }

    // Traffic lights are for show: cheap to draw and lighting nothing around them.
    std::vector<engine::Light*> lights;
    object().getComponentsInChildren(lights, true);
    for (engine::Light* light : lights) {
        light->renderMode = engine::LightRenderMode::ForceVertex;
        light->cullingMask = 0;
    }

    findFlares();

    distance = kNothingAhead;
    if (!bodyCollider) bodyCollider = getComponentInChildren<engine::BoxCollider>(true);
    makeTriggerVolume();

    kit::RunState* h = run();
    using Light = kit::RunState::Lighting;
    headlightsOn = h && (h->lighting == Light::Night || h->lighting == Light::Rainy);

    makeEngineSound();
    // Only the road plane: no climbing, no rolling over.
    if (engine::PhysicsBody* body = rigid.get())
        body->constraints |= engine::kFreezePositionY | engine::kFreezeRotationX | engine::kFreezeRotationZ;
    baseMaximumSpeed = maximumSpeed;
    putOnTrafficLayer();
}

void TrafficCar::findFlares() {
    flares_.clear();
    for (const auto* lights : {&headLights, &brakeLights, &signalLights})
        for (const engine::Ref<engine::Light>& ref : *lights)
            if (engine::Light* light = ref.get())
                if (auto* flare = light->getComponent<engine::LensFlare>(); flare && light->object().parent() == &object())
                    flares_.push_back({light, flare});
}

void TrafficCar::makeTriggerVolume() {
    engine::BoxCollider* body = bodyCollider.get();
    if (!body) {
        engine::logLine("KX_TrafficCar: ", name(), " has no box collider; it cannot sense traffic ahead");
        return;
    }
    engine::SceneObject& bodyObject = body->object();
    engine::SceneObject& volume = engine::createObject("TriggerVolume");
    volume.transform().setPositionAndRotation(body->bounds().center, bodyObject.transform().rotation());
    volume.setParent(&object(), true);
    volume.transform().setLocalScale(bodyObject.transform().localScale());

    auto* trigger = volume.addComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    const Vec3 size = body->size;
    const Vec3 centre = body->center;
    // From the rear of the body to three body lengths ahead of its front.
    trigger->size = {size.x * 1.5, size.y, size.z * 4};
    trigger->center = {centre.x, 0, centre.z + size.z * 2 - size.z * 0.5};
    triggerCollider = trigger;
}

void TrafficCar::makeEngineSound() {
    engine::SceneObject& holder = engine::createObject("Engine Sound", &object());
    auto* source = holder.addComponent<engine::AudioSource>();
    source->clip = engineSound;
    source->loop = true;
    source->minDistance = 2;
    source->maxDistance = 5;
    source->volume = 1;
    source->spatialBlend = 1;
    source->pitch = 1.5;
    if (engineSound && source->isActiveAndEnabled()) source->play();
    engineSoundSource = source;
}

void TrafficCar::putOnTrafficLayer() {
    trafficLayerMask_ = trafficCarsLayer();
    if (trafficLayerMask_ != 0) {
        // The layer index is the truncated base-2 logarithm of the mask: its highest bit.
        const int layer = std::bit_width(trafficLayerMask_) - 1;
        auto apply = [layer](auto& self, engine::SceneObject& o) -> void {
            o.setLayer(layer);
            for (engine::SceneObject* child : o.children()) self(self, *child);
        };
        apply(apply, object());
    }
    // The player's side rays find traffic by its trigger volumes on this layer.
    const int postProcessing = engine::layerFromName("PostProcessing");
    if (triggerCollider && postProcessing >= 0) triggerCollider->object().setLayer(postProcessing);
}

// ---- Running ----------------------------------------------------------------------------

void TrafficCar::onFirstFrame() {
    invokeRepeating(&TrafficCar::speedUp, kSpeedUpPeriod, kSpeedUpPeriod);
    const int first = engine::Random::range(kChangeLinesMin, kChangeLinesMax);
    const int period = engine::Random::range(kChangeLinesMin, kChangeLinesMax);
    invokeRepeating(&TrafficCar::changeLanes, first, period);
    for (auto& l : headLights) setVertexLit(l.get());
    for (auto& l : brakeLights) setVertexLit(l.get());
    for (auto& l : signalLights) setVertexLit(l.get());
}

void TrafficCar::onFrame() {
    spawnProtection += engine::Time::deltaTime();
    updateLights();
    // Turning wheels are only seen drawn.
    if (engine::Window::keepsLooks()) spinWheels();
}

void TrafficCar::updateLights() {
    const double dt = engine::Time::deltaTime();
    signalTimer += dt;
    if (signalsOn != SignalsOn::Off) {
        const double on = blink(signalTimer);
        for (auto& ref : signalLights) {
            engine::Light* light = ref.get();
            if (!light) continue;
            const double x = light->transform().localPosition().x;
            if (signalsOn == SignalsOn::All || (signalsOn == SignalsOn::Left && x < 0) ||
                (signalsOn == SignalsOn::Right && x > 0))
                light->intensity = on;
        }
        if (signalTimer >= 1) signalTimer = 0;
    } else {
        for (auto& ref : signalLights)
            if (engine::Light* light = ref.get()) light->intensity = 0;
    }

    const double follow = mathf::clamp01(kLightFollow * dt);
    const double head = headlightsOn ? 1.0 : 0.0;
    for (auto& ref : headLights)
        if (engine::Light* light = ref.get()) light->intensity = mathf::lerp(light->intensity, head, follow);
    const double brake = brakingOn ? 1.0 : (headlightsOn ? kBrakeGlow : 0.0);
    for (auto& ref : brakeLights)
        if (engine::Light* light = ref.get()) light->intensity = mathf::lerp(light->intensity, brake, follow);
    // A flare is only seen drawn.
    if (!flares_.empty() && engine::Window::keepsLooks()) updateFlares();
}

void TrafficCar::updateFlares() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // The lamps sit directly on the car (an unscaled root): the camera's place in the car's
    // frame serves every lamp without working out each lamp's world place.
    const Vec3 eye = transform().inverseTransformPoint(camera->transform().position());
    for (const FlaredLamp& lamp : flares_) {
        const engine::Light* light = lamp.light.get();
        engine::LensFlare* flare = lamp.flare.get();
        if (!light || !flare) continue;
        // Most lamps are dark or face away from the camera most of the time; they skip the
        // angle, the costly part of this with a dozen cars on the road.
        if (light->intensity <= 0) {
            flare->brightness = 0;
            continue;
        }
        const engine::Transform& t = light->transform();
        const Vec3 toCamera = eye - t.localPosition();
        const Vec3 forward = t.localRotation() * Vec3::forward();
        if (engine::dot(forward, toCamera) <= 0) {
            flare->brightness = 0;
            continue;
        }
        // Bright when the lamp faces the camera, fading with distance, as on the player's car.
        const double d = toCamera.length();
        const double a = engine::angleBetween(forward, toCamera);
        if (d <= 0 || a == 0) continue;
        flare->brightness = std::min(vehicle::CarLamp::flareFactor(d, a, kFlareBrightness), kFlareMost) * light->intensity;
        flare->color = light->color;
    }
}

void TrafficCar::spinWheels() {
    const double step = desiredSpeed * kWheelSpin * engine::Time::deltaTime();
    for (auto& ref : wheelModels) {
        // One shared angle advanced per wheel, so neighbouring wheels never spin in lockstep.
        wheelRotation = std::fmod(wheelRotation + step, 360.0);
        if (engine::SceneObject* wheel = ref.get())
            wheel->transform().setLocalRotation(Quat::angleAxis(wheelRotation, Vec3::right()));
    }
}

void TrafficCar::onPhysicsStep() {
    const double dt = engine::Time::deltaTime();
    if (!immobilized) {
        // Cruise at 0.8 x top speed on a free road, stand still at 10 m behind a car.
        desiredSpeed = mathf::clamp(maximumSpeed - mathf::lerp(maximumSpeed, 0, (distance - kStopDistance) / 50), 0,
                                    maximumSpeed);
    } else {
        desiredSpeed = mathf::lerp(desiredSpeed, 0, dt);
    }
    brakingOn = distance < kNothingAhead;

    const kit::RunState* h = run();
    const bool twoWay = h && h->mode == kit::RunState::Mode::TwoWay;
    if (!immobilized && !twoWay) {
        // Once on its heading the car is left alone: setting the rotation moves the body.
        const Quat heading = transform().rotation();
        if (std::abs(engine::dot(heading, targetHeading)) < 1 - 1e-12)
            transform().setRotation(engine::lerp(heading, targetHeading, 3 * dt));
    }
    if (engine::PhysicsBody* body = rigid.get()) {
        body->setVelocity(engine::slerp(body->velocity(), transform().forward() * desiredSpeed, 3 * dt));
        body->setAngularVelocity(engine::slerp(body->angularVelocity(), Vec3::zero(), 10 * dt));
    }
    // Oncoming traffic keeps its lane and heading for its whole appearance.
    if (immobilized || twoWay) return;
    followLane();
}

void TrafficCar::followLane() {
    switch (laneChange) {
    case LaneChange::Straight:
        targetHeading = Quat::identity();
        return;
    case LaneChange::Right:
    case LaneChange::Left: break;
    }
    const TrafficPool* p = pool();
    const int lanes = p ? static_cast<int>(p->laneMarkers.size()) : 0;
    const bool right = laneChange == LaneChange::Right;
    const int target = currentLane + (right ? 1 : -1);
    // No lane on that side (or a lane index the pool no longer has): carry on straight.
    if (target < 0 || target >= lanes) {
        laneChange = LaneChange::Straight;
        return;
    }
    const engine::SceneObject* marker = p->laneMarkers[target].get();
    if (!marker) {
        laneChange = LaneChange::Straight;
        return;
    }
    const double targetX = marker->transform().position().x;
    const double x = transform().position().x;
    const bool arrived = right ? x >= targetX - kLaneArrival : x <= targetX + kLaneArrival;
    if (arrived) {
        signalsOn = SignalsOn::Off;
        laneChange = LaneChange::Straight;
        currentLane = target;
    } else {
        targetHeading = Quat::euler(0, right ? kLaneChangeYaw : -kLaneChangeYaw, 0);
        signalsOn = right ? SignalsOn::Right : SignalsOn::Left;
    }
}

void TrafficCar::changeLanes() {
    if (laneChange != LaneChange::Straight) return;
    laneChange = engine::Random::range(0, 2) == 0 ? LaneChange::Left : LaneChange::Right;
}

void TrafficCar::speedUp() { distance = kNothingAhead; }

void TrafficCar::restartDriving() {
    spawnProtection = 0;
    immobilized = false;
    if (engine::PhysicsBody* body = rigid.get()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
    laneChange = LaneChange::Straight;
    signalsOn = SignalsOn::Off;
    maximumSpeed = engine::Random::range(baseMaximumSpeed, baseMaximumSpeed * 1.5);
    distance = kNothingAhead;
}

// ---- Sensing and contacts ---------------------------------------------------------------

void TrafficCar::onTriggerStay(engine::Collider& col) {
    // Only the bodies of other traffic cars count: every trigger (ours, theirs, the
    // barriers) and everything off the traffic layer is ignored.
    if (col.isTrigger) return;
    if (engine::layerBit(col.object().layer()) != trafficLayerMask_) return;
    distance = engine::distance(transform().position(), col.object().transform().position());
}

void TrafficCar::onContactEnter(const engine::Contact&) {
    if (immobilized || spawnProtection < kSpawnProtection) return;
    signalsOn = SignalsOn::All;
    immobilized = true;
}

}  // namespace traffic
