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
    f("PlayerCarA", PlayerCarA);
    f("PlayerCar", PlayerCar);
    f("KX_CameraPointStart", startMarker);
    f("KX_Camera", levelCamera);
    f("PlayercarAssigned", PlayercarAssigned);
}

void IntroCamera::onFirstFrame() {
    PlayercarAssigned = false;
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
    if (PlayerCar || !marker) return;
    handlers_.clear();
    findObjectsOfType(handlers_);
    for (levelplay::PlayerHandler* h : handlers_) {
        if (!h->compareTag("Player")) continue;
        PlayercarAssigned = true;
        PlayerCar = &h->object();
    }
    SceneObject* car = PlayerCar.get();
    if (!car) return;

    marker->setParent(car, true);
    if (const kit::LevelRules& rules = kit::activeLevelRules(); rules.hasIntroShot) {
        Vec3 offset = rules.introShot.offset;
        offset.y = std::max(offset.y, kLowestShot);
        marker->transform().setLocalPosition(offset);
        marker->transform().setRotation(Quat::euler(rules.introShot.rotation));
    }
    invoke(&IntroCamera::StartSecondCamera, kShotLength);
    PlayercarAssigned = false;
}

void IntroCamera::StartSecondCamera() {
    if (SceneObject* marker = startMarker.get()) marker->setParent(nullptr, true);
    invoke(&IntroCamera::GameStart, 0.0);
}

void IntroCamera::GameStart() {
    if (SceneObject* marker = startMarker.get()) destroy(marker);
    destroy(&object());
}

}  // namespace levels
