#include "levels/CameraM1.h"

#include <algorithm>
#include <array>

#include "levelplay/KX_PlayerHandler.h"

using namespace engine;

namespace {
// Indexed by level - 1.
constexpr std::array<CameraM1::Shot, 12> kShots{{
    {{1.5, -0.5, -0.1}, {0, -20, 0}},
    {{0, 0, 5}, {0, 180, 0}},
    {{0, 0, 5}, {0, 180, 0}},
    {{0, 3, -17}, {10, 0, 0}},
    {{-1.5, -0.5, -2.3}, {0, 20, 0}},
    {{-1.5, -0.5, -2.3}, {0, 20, 0}},
    {{0, 20, 0}, {90, 0, 0}},
    {{-1.5, -0.5, -2.3}, {0, 20, 0}},
    {{0, 1, 0}, {20, 0, 0}},
    {{-1.5, -0.5, -2.3}, {0, 20, 0}},
    {{-1.5, -0.5, -2.3}, {0, 20, 0}},
    {{0, 3, -17}, {10, 0, 0}},
}};

/// Our cars stand with their origin on the road, so the low shots of the table (half a
/// metre below the origin beside a wheel, or level with it ahead of the car) would look at
/// the road from underneath or edge on; they keep this height above the origin instead.
constexpr double kLowestShot = 0.3;  // m
}  // namespace

const CameraM1::Shot* CameraM1::ShotOfLevel(int level) {
    return level >= 1 && level <= 12 ? &kShots[static_cast<size_t>(level - 1)] : nullptr;
}

void CameraM1::describe(Fields& f) {
    f("PlayerCarA", PlayerCarA);
    f("PlayerCar", PlayerCar);
    f("KX_CameraPointStart", KX_CameraPointStart);
    f("KX_Camera", KX_Camera);
    f("PlayercarAssigned", PlayercarAssigned);
}

void CameraM1::onFirstFrame() {
    PlayercarAssigned = false;
    KX_CameraPointStart = find("KX_CameraPointStart");
    KX_Camera = find("KX_Camera");
}

void CameraM1::onLateFrame() {
    if (!KX_CameraPointStart) KX_CameraPointStart = find("KX_CameraPointStart");
    if (!KX_Camera) KX_Camera = find("KX_Camera");
    SceneObject* marker = KX_CameraPointStart.get();
    if (SceneObject* camera = KX_Camera.get(); camera && marker)
        camera->transform().setPositionAndRotation(marker->transform().position(), marker->transform().rotation());

    // Without a marker there is no shot to set up; the search goes on next frame.
    if (PlayerCar || !marker) return;
    handlers_.clear();
    findObjectsOfType(handlers_);
    for (KX_PlayerHandler* h : handlers_) {
        if (!h->compareTag("Player")) continue;
        PlayercarAssigned = true;
        PlayerCar = &h->object();
    }
    SceneObject* car = PlayerCar.get();
    if (!car) return;

    marker->setParent(car, true);
    if (const Shot* shot = ShotOfLevel(Scenes::activeIndex())) {
        Vec3 offset = shot->offset;
        offset.y = std::max(offset.y, kLowestShot);
        marker->transform().setLocalPosition(offset);
        marker->transform().setRotation(Quat::euler(shot->rotation));
    }
    invoke(&CameraM1::StartSecondCamera, kShotLength);
    PlayercarAssigned = false;
}

void CameraM1::StartSecondCamera() {
    if (SceneObject* marker = KX_CameraPointStart.get()) marker->setParent(nullptr, true);
    invoke(&CameraM1::GameStart, 0.0);
}

void CameraM1::GameStart() {
    if (SceneObject* marker = KX_CameraPointStart.get()) destroy(marker);
    destroy(&object());
}
