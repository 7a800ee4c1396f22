/*
 * Moves a set of traffic cars around with the camera instead of creating and destroying them
 * during the drive. The first frame finds the camera and builds the cars inactive. While the game
 * is started, each frame compares every car's z with the camera's and places anew those outside
 * the window. A placement picks a lane, a z offset from the camera and a facing, notifies the car,
 * then parks it again if it would clip an active one.
 */
#include "streaming/KX_TrafficPooling.h"

#include <algorithm>

#include "levelplay/KX_GamePlayHandler.h"
#include "streaming/KX_BoundsExtension.h"
#include "streaming/KX_TrafficCar.h"
#include "streaming/MainCamera.h"

using engine::Quat;
using engine::Vec3;

void KX_TrafficPooling::describe(engine::Fields& f) {
    f("reference", reference);
    f("lines", lines);
    f("trafficCars", trafficCars);
}

KX_TrafficPooling* KX_TrafficPooling::Instance() {
    // The search is repeated at each call until it finds a pool, so an early failed lookup does no
    // lasting harm.
    if (!instance.get()) instance = engine::Ref<KX_TrafficPooling>(engine::findObjectOfType<KX_TrafficPooling>());
    return instance.get().get();
}

bool KX_TrafficPooling::animateNow() const {
    const KX_GamePlayHandler* handler = KX_GamePlayHandler::Instance();
    return handler && handler->gameStarted;
}

void KX_TrafficPooling::onFirstFrame() {
    // A camera found here replaces the one from the data; if none is found, a reference set there
    // stays in use.
    if (engine::SceneObject* camera = findMainCamera()) reference = camera;
    if (!reference) engine::log("KX_TrafficPooling: no main camera; traffic is not recycled");
    CreateTraffic();
}

void KX_TrafficPooling::onFrame() {
    if (animateNow()) AnimateTraffic();
}

void KX_TrafficPooling::CreateTraffic() {
    if (lines.empty()) engine::log("KX_TrafficPooling: no lane markers; traffic stays parked");
    size_t total = 0;
    // A negative count must be raised to 0 first: cast straight to size_t it would become a huge
    // reservation.
    for (const TrafficCars& entry : trafficCars) total += static_cast<size_t>(std::max(entry.frequence, 0));
    _trafficCars.reserve(_trafficCars.size() + total);

    for (const TrafficCars& entry : trafficCars) {
        for (int k = 0; k < entry.frequence; ++k) {
            // At the template's own pose; the car's creation runs now, its first frame
            // only once the pool first brings it out.
            engine::SceneObject* copy = engine::instantiate(entry.trafficCar);
            if (!copy) break;
            auto* car = copy->getComponent<KX_TrafficCar>();
            if (!car) {
                engine::logLine("KX_TrafficPooling: ", entry.trafficCar.path, " has no KX_TrafficCar; it is left out");
                engine::destroy(copy);
                // Further copies of this template would lack the component too, so the rest of the
                // entry is skipped.
                break;
            }
            _trafficCars.emplace_back(car);
            copy->setActive(false);
        }
    }
}

void KX_TrafficPooling::AnimateTraffic() {
    if (!reference) return;
    for (size_t i = 0; i < _trafficCars.size(); ++i) {
        KX_TrafficCar* car = _trafficCars[i].get();
        if (!car) continue;
        const double cz = reference->transform().position().z;
        const double z = car->transform().position().z;
        // Parked cars are tested too, which is how they come back into play. With the camera at z
        // = 200, a car is placed anew below 200 - kBehindLimit or above 200 + kAheadLimit; one
        // exactly on a limit stays.
        if (cz > z + kBehindLimit || cz < z - kAheadLimit) ReAlignTraffic(*car);
    }
}

void KX_TrafficPooling::ReAlignTraffic(KX_TrafficCar& realignableObject) {
    if (lines.empty() || !reference) return;
    engine::SceneObject& car = realignableObject.object();
    if (!car.activeSelf()) car.setActive(true);

    // The upper bound is excluded: 4 lanes give 0 to 3. The early return on an empty list keeps
    // the range from being empty.
    realignableObject.currentLine = engine::Random::range(0, static_cast<int>(lines.size()));
    const engine::SceneObject* lane = lines[realignableObject.currentLine].get();
    engine::Transform& t = car.transform();
    const double cz = reference->transform().position().z;
    const double x = lane ? lane->transform().position().x : t.position().x;
    const Vec3 position{x, t.position().y, cz + engine::Random::range(kRespawnMin, kRespawnMax)};

    using Mode = KX_GamePlayHandler::Mode;
    const KX_GamePlayHandler* handler = KX_GamePlayHandler::Instance();
    // Without a handler the cars are placed as in one-way mode, all facing along +z.
    const Mode mode = handler ? handler->mode : Mode::OneWay;
    switch (mode) {
    case Mode::OneWay:
    case Mode::TimeAttack:
    case Mode::Bomb: t.setPositionAndRotation(position, Quat::identity()); break;
    // Lanes at x <= 0 carry the oncoming traffic.
    case Mode::TwoWay: t.setPositionAndRotation(position, x <= 0 ? Quat::euler(0, 180, 0) : Quat::identity()); break;
    // Other modes move the car but keep its present rotation.
    default: t.setPosition(position); break;
    }

    car.sendMessage("OnReAligned");

    // A car that would appear inside another waits, parked on its spot, until the camera
    // has passed it; it is not tried again this frame.
    const engine::BoxCollider* volume = realignableObject.triggerCollider.get();
    if (volume && CheckIfClipping(*volume)) car.setActive(false);
}

bool KX_TrafficPooling::CheckIfClipping(const engine::BoxCollider& trafficCarBound) const {
    const engine::SceneObject& mine = trafficCarBound.object();
    const engine::Bounds bounds = trafficCarBound.bounds();
    for (const auto& ref : _trafficCars) {
        const KX_TrafficCar* other = ref.get();
        if (!other) continue;
        const engine::SceneObject& theirs = other->object();
        // The trigger volume may sit on a child of its car, so the parent chain is checked as
        // well; otherwise the car's own box would count as a hit.
        if (&mine == &theirs || mine.isChildOf(theirs)) continue;
        if (!theirs.activeInHierarchy()) continue;
        const engine::BoxCollider* volume = other->triggerCollider.get();
        if (!volume) continue;
        // Along z, a new box from 90 to 110 centred on its transform at 100 and another from 105
        // to 115 give the nearest point 105, which lies inside: the spot is taken.
        if (KX_BoundsExtension::ContainBounds(mine.transform(), bounds, volume->bounds())) return true;
    }
    return false;
}
