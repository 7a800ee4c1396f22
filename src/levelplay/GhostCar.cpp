/*
 * Moves a see-through copy of the player car along recorded poses. Each late frame first tries to
 * copy the look if that has not happened yet, then places the object by the level's clock, so it
 * follows the track even before it has a look.
 */
#include "levelplay/GhostCar.h"

#include <algorithm>
#include <cmath>

#include "platform/rendering.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace levelplay {
using namespace engine;

void GhostCar::describe(Fields& f) {
    f("interval", interval);
    f("opacity", opacity);
}

// Time over interval gives a fractional index: 0.25 s at an interval of 0.1 is 2.5, halfway
// between poses 2 and 3. Negative times and an interval of zero or less give the first pose, an
// empty track a default one.
GhostCar::Pose GhostCar::poseAt(double seconds) const {
    if (track.empty()) return {};
    const double at = interval > 0 ? std::max(0.0, seconds) / interval : 0.0;
    const auto i = static_cast<size_t>(std::floor(at));
    if (i + 1 >= track.size()) return track.back();
    const double t = at - static_cast<double>(i);
    return {lerp(track[i].position, track[i + 1].position, t), slerp(track[i].rotation, track[i + 1].rotation, t)};
}

void GhostCar::copyLook() {
    const vehicle::VehicleSceneManager* manager = vehicle::VehicleSceneManager::instance();
    const vehicle::CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    // Leaves lookCopied_ unset, so the next late frame tries again.
    if (!car) return;
    const Transform& root = car->transform();
    const Quat toCar = root.rotation().inverse();
    std::vector<MeshRenderer*> renderers;
    car->object().getComponentsInChildren(renderers);
    for (const MeshRenderer* source : renderers) {
        const MeshFilter* filter = source->object().getComponent<MeshFilter>();
        if (!filter || !filter->mesh || !source->enabled()) continue;
        SceneObject& part = createObject(source->object().name(), &object());
        const Transform& from = source->object().transform();
        // Parts hang directly below the ghost whatever their depth in the car, hence a pose
        // relative to the car's root and a scale taken over all parents.
        part.transform().setLocalPositionAndRotation(root.inverseTransformPoint(from.position()), toCar * from.rotation());
        part.transform().setLocalScale(from.lossyScale());
        part.addComponent<MeshFilter>()->mesh = filter->mesh;
        auto* look = part.addComponent<MeshRenderer>();
        for (int i = 0; i < source->materialCount(); ++i) {
            const std::shared_ptr<Material> shared = source->sharedMaterialAt(i);
            if (!shared) continue;
            // Cloned because the car draws with the shared material and would turn transparent
            // too.
            std::shared_ptr<Material> glass = shared->clone();
            glass->blend = BlendMode::Transparent;
            glass->color.a = static_cast<float>(opacity);
            glass->emissionEnabled = false;
            look->materials.push_back(std::move(glass));
        }
    }
    lookCopied_ = true;
}

void GhostCar::onLateFrame() {
    if (!lookCopied_) copyLook();
    const Pose p = poseAt(Time::timeSinceLevelLoad());
    transform().setPositionAndRotation(p.position, p.rotation);
}

}  // namespace levelplay
