#include "traffic/TrafficPool.h"

#include <algorithm>

#include "kit/RunState.h"
#include "traffic/SpawnBounds.h"
#include "traffic/TrafficCar.h"
#include "road/MainCamera.h"

namespace traffic {
using engine::Quat;
using engine::Vec3;

void TrafficPool::describe(engine::Fields& f) {
    f("reference", reference);
    f("lines", lines);
    f("trafficCars", trafficCars);
}

TrafficPool* TrafficPool::Instance() {
    if (!instance.get()) instance = engine::Ref<TrafficPool>(engine::findObjectOfType<TrafficPool>());
    return instance.get().get();
}

bool TrafficPool::animateNow() const {
    const kit::RunState* run = kit::RunState::instance();
    return run && run->gameStarted;
}

void TrafficPool::onFirstFrame() {
    if (engine::SceneObject* camera = road::findMainCamera()) reference = camera;
    if (!reference) engine::log("KX_TrafficPooling: no main camera; traffic is not recycled");
    CreateTraffic();
}

void TrafficPool::onFrame() {
    if (animateNow()) AnimateTraffic();
}

void TrafficPool::CreateTraffic() {
    if (lines.empty()) engine::log("KX_TrafficPooling: no lane markers; traffic stays parked");
    size_t total = 0;
    for (const TrafficTemplate& entry : trafficCars) total += static_cast<size_t>(std::max(entry.frequence, 0));
    _trafficCars.reserve(_trafficCars.size() + total);

    for (const TrafficTemplate& entry : trafficCars) {
        for (int k = 0; k < entry.frequence; ++k) {
            // At the template's own pose; the car's creation runs now, its first frame
            // only once the pool first brings it out.
            engine::SceneObject* copy = engine::instantiate(entry.trafficCar);
            if (!copy) break;
            auto* car = copy->getComponent<TrafficCar>();
            if (!car) {
                engine::logLine("KX_TrafficPooling: ", entry.trafficCar.path, " has no KX_TrafficCar; it is left out");
                engine::destroy(copy);
                break;
            }
            _trafficCars.emplace_back(car);
            copy->setActive(false);
        }
    }
}

void TrafficPool::AnimateTraffic() {
    if (!reference) return;
    for (size_t i = 0; i < _trafficCars.size(); ++i) {
        TrafficCar* car = _trafficCars[i].get();
        if (!car) continue;
        const double cz = reference->transform().position().z;
        const double z = car->transform().position().z;
        if (cz > z + kBehindLimit || cz < z - kAheadLimit) ReAlignTraffic(*car);
    }
}

void TrafficPool::ReAlignTraffic(TrafficCar& realignableObject) {
    if (lines.empty() || !reference) return;
    engine::SceneObject& car = realignableObject.object();
    if (!car.activeSelf()) car.setActive(true);

    realignableObject.currentLine = engine::Random::range(0, static_cast<int>(lines.size()));
    const engine::SceneObject* lane = lines[realignableObject.currentLine].get();
    engine::Transform& t = car.transform();
    const double cz = reference->transform().position().z;
    const double x = lane ? lane->transform().position().x : t.position().x;
    const Vec3 position{x, t.position().y, cz + engine::Random::range(kRespawnMin, kRespawnMax)};

    using Mode = kit::RunState::Mode;
    const kit::RunState* handler = kit::RunState::instance();
    const Mode mode = handler ? handler->mode : Mode::OneWay;
    switch (mode) {
    case Mode::OneWay:
    case Mode::TimeAttack:
    case Mode::Bomb: t.setPositionAndRotation(position, Quat::identity()); break;
    // Lanes at x <= 0 carry the oncoming traffic.
    case Mode::TwoWay: t.setPositionAndRotation(position, x <= 0 ? Quat::euler(0, 180, 0) : Quat::identity()); break;
    default: t.setPosition(position); break;
    }

    car.sendMessage("OnReAligned");

    // A car that would appear inside another waits, parked on its spot, until the camera
    // has passed it; it is not tried again this frame.
    const engine::BoxCollider* volume = realignableObject.triggerCollider.get();
    if (volume && CheckIfClipping(*volume)) car.setActive(false);
}

bool TrafficPool::CheckIfClipping(const engine::BoxCollider& trafficCarBound) const {
    const engine::SceneObject& mine = trafficCarBound.object();
    const engine::Bounds bounds = trafficCarBound.bounds();
    for (const auto& ref : _trafficCars) {
        const TrafficCar* other = ref.get();
        if (!other) continue;
        const engine::SceneObject& theirs = other->object();
        if (&mine == &theirs || mine.isChildOf(theirs)) continue;
        if (!theirs.activeInHierarchy()) continue;
        const engine::BoxCollider* volume = other->triggerCollider.get();
        if (!volume) continue;
        if (SpawnBounds::ContainBounds(mine.transform(), bounds, volume->bounds())) return true;
    }
    return false;
}

}  // namespace traffic
