/*
 * Makes a fixed set of traffic cars and keeps reusing them ahead of the camera. The first frame
 * copies the templates and parks the copies; later frames, while the run is on, compare each car's
 * z with the camera's and realign those outside the window. Realigning draws a lane and a
 * distance, sets the pose, messages the car and switches it off again if its trigger volume meets
 * another's. A parked car stays in the list, so the same z test brings it back later. Without a
 * camera reference or lane markers no car is placed.
 */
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
    f("lines", laneMarkers);
    f("trafficCars", carTemplates);
}

TrafficPool* TrafficPool::instance() {
    // An empty cached reference is searched for again, so a pool that appears later is still
    // found.
    if (!instance_.get()) instance_ = engine::Ref<TrafficPool>(engine::findObjectOfType<TrafficPool>());
    return instance_.get().get();
}

bool TrafficPool::animateNow() const {
    const kit::RunState* run = kit::RunState::instance();
    return run && run->gameStarted;
}

void TrafficPool::onFirstFrame() {
    // A reference set through the fields stays in place when no main camera is found.
    if (engine::SceneObject* camera = road::findMainCamera()) reference = camera;
    if (!reference) engine::log("KX_TrafficPooling: no main camera; traffic is not recycled");
    createTraffic();
}

void TrafficPool::onFrame() {
    if (animateNow()) animateTraffic();
}

void TrafficPool::createTraffic() {
    if (laneMarkers.empty()) engine::log("KX_TrafficPooling: no lane markers; traffic stays parked");
    size_t total = 0;
    // A negative frequency counts as zero here, matching the loop below, which makes no copy for
    // it.
    for (const TrafficTemplate& entry : carTemplates) total += static_cast<size_t>(std::max(entry.frequency, 0));
    pooledCars.reserve(pooledCars.size() + total);

    for (const TrafficTemplate& entry : carTemplates) {
        for (int k = 0; k < entry.frequency; ++k) {
            // At the template's own pose; the car's creation runs now, its first frame
            // only once the pool first brings it out.
            engine::SceneObject* copy = engine::instantiate(entry.trafficCar);
            // Gives up on this template only; the next one is still tried.
            if (!copy) break;
            auto* car = copy->getComponent<TrafficCar>();
            if (!car) {
                engine::logLine("KX_TrafficPooling: ", entry.trafficCar.path, " has no KX_TrafficCar; it is left out");
                engine::destroy(copy);
                break;
            }
            pooledCars.emplace_back(car);
            copy->setActive(false);
        }
    }
}

void TrafficPool::animateTraffic() {
    if (!reference) return;
    for (size_t i = 0; i < pooledCars.size(); ++i) {
        TrafficCar* car = pooledCars[i].get();
        if (!car) continue;
        // With the camera at z 1000, cars below 985 or above 1325 are moved. Active and parked
        // cars are tested alike, which is how a parked one gets its turn.
        const double cz = reference->transform().position().z;
        const double z = car->transform().position().z;
        if (cz > z + kBehindLimit || cz < z - kAheadLimit) realign(*car);
    }
}

void TrafficPool::realign(TrafficCar& trafficCar) {
    if (laneMarkers.empty() || !reference) return;
    engine::SceneObject& car = trafficCar.object();
    if (!car.activeSelf()) car.setActive(true);

    trafficCar.currentLane = engine::Random::range(0, static_cast<int>(laneMarkers.size()));
    const engine::SceneObject* lane = laneMarkers[trafficCar.currentLane].get();
    engine::Transform& t = car.transform();
    const double cz = reference->transform().position().z;
    // If the chosen marker is gone the car keeps its x, though its lane index still names that
    // marker.
    const double x = lane ? lane->transform().position().x : t.position().x;
    // With the camera at z 1000 the car lands between 1100 and 1299, inside the window, so the
    // next frame does not move it again.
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
    // Other modes move the car but keep the rotation it already had.
    default: t.setPosition(position); break;
    }

    // Sent after the lane index and pose are set, so a handler reads the new ones.
    car.sendMessage("OnReAligned");

    // A car that would appear inside another waits, parked on its spot, until the camera
    // has passed it; it is not tried again this frame.
    const engine::BoxCollider* volume = trafficCar.triggerCollider.get();
    if (volume && overlapsAnotherCar(*volume)) car.setActive(false);
}

bool TrafficPool::overlapsAnotherCar(const engine::BoxCollider& trafficCarBound) const {
    const engine::SceneObject& mine = trafficCarBound.object();
    const engine::Bounds bounds = trafficCarBound.bounds();
    for (const auto& ref : pooledCars) {
        const TrafficCar* other = ref.get();
        if (!other) continue;
        const engine::SceneObject& theirs = other->object();
        if (&mine == &theirs || mine.isChildOf(theirs)) continue;
        // A parked car does not block a spot, and neither does one without a trigger volume.
        if (!theirs.activeInHierarchy()) continue;
        const engine::BoxCollider* volume = other->triggerCollider.get();
        if (!volume) continue;
        if (SpawnBounds::containsBounds(mine.transform(), bounds, volume->bounds())) return true;
    }
    return false;
}

}  // namespace traffic
