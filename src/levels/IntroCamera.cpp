#include "levels/IntroCamera.h"

#include <algorithm>

#include "kit/LevelRules.h"
#include "levelplay/PlayerHandler.h"

namespace levels {
using namespace engine;

namespace {
/// Our cars stand with their origin on the road, so the low shots of the table (half a
/// metre below the origin beside a wheel, or level with it ahead of the car) would look at
/// the road from underneath or edge on; they keep this height above the origin instead.
constexpr double kLowestShot = 0.3;  // m
}  // namespace

void IntroCamera::describe(Fields& f) {
    f("PlayerCarA", playerCars);
    f("PlayerCar", playerCar);
    f("KX_CameraPointStart", startMarker);
    f("KX_Camera", levelCamera);
    f("PlayercarAssigned", playerCarAssigned);
}

void IntroCamera::onFirstFrame() {
    playerCarAssigned = false;
    startMarker = find("KX_CameraPointStart");
    levelCamera = find("KX_Camera");
}

void IntroCamera::onLateFrame() {
    if (!startMarker) startMarker = find("KX_CameraPointStart");
    if (!levelCamera) levelCamera = find("KX_Camera");
    SceneObject* marker = startMarker.get();
    if (SceneObject* camera = levelCamera.get(); camera && marker)
        camera->transform().setPositionAndRotation(marker->transform().position(), marker->transform().rotation());

    // Without a marker there is no shot to set up; the search goes on next frame.
    if (playerCar || !marker) return;
    handlers_.clear();
    findObjectsOfType(handlers_);
    for (levelplay::PlayerHandler* h : handlers_) {
        if (!h->compareTag("Player")) continue;
        playerCarAssigned = true;
        playerCar = &h->object();
    }
    SceneObject* car = playerCar.get();
    if (!car) return;

    marker->setParent(car, true);
    if (const kit::LevelRules& rules = kit::activeLevelRules(); rules.hasIntroShot) {
        Vec3 offset = rules.introShot.offset;
        offset.y = std::max(offset.y, kLowestShot);
        marker->transform().setLocalPosition(offset);
        marker->transform().setRotation(Quat::euler(rules.introShot.rotation));
    }
    invoke(&IntroCamera::releaseMarker, kShotLength);
    playerCarAssigned = false;
}

void IntroCamera::releaseMarker() {
    if (SceneObject* marker = startMarker.get()) marker->setParent(nullptr, true);
    invoke(&IntroCamera::endIntro, 0.0);
}

void IntroCamera::endIntro() {
    if (SceneObject* marker = startMarker.get()) destroy(marker);
    destroy(&object());
}

}  // namespace levels
