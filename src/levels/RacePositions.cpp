#include "levels/RacePositions.h"

#include <algorithm>
#include <string>

#include "platform/rendering.h"

namespace levels {
using namespace engine;

namespace {

/// The marker has crossed the finish: the finish line showed its background.
bool finished(const SceneObject& label) {
    for (const SceneObject* o = &label; o; o = o->parent())
        if (const MeshRenderer* background = o->getComponent<MeshRenderer>()) return background->enabled();
    return false;
}

SceneObject* findLabel(SceneObject& o) {
    if (o.compareTag("3dText")) return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* label = findLabel(*c)) return label;
    return nullptr;
}

}  // namespace

void RacePositions::describe(Fields& f) {
    f("marker", marker);
    f("markerHeight", markerHeight);
}

SceneObject* RacePositions::labelOf(SceneObject& car) {
    if (SceneObject* label = findLabel(car)) return label;
    if (marker.empty()) return nullptr;
    SceneObject* copy = instantiate(marker, &car);
    if (!copy) return nullptr;
    copy->transform().setLocalPositionAndRotation(Vec3(0, markerHeight, 0), Quat::identity());
    copy->setSiblingIndex(0);
    return findLabel(*copy);
}

void RacePositions::findRacers() {
    // The rivals stand in the scene from the start; the player car comes once it is spawned,
    // and again after it was replaced.
    std::vector<SceneObject*> found;
    findObjectsWithTag("RaceCar", found);
    std::vector<SceneObject*> players;
    findObjectsWithTag("Player", players);
    racers_.clear();
    for (SceneObject* o : players)
        if (o == &o->root()) {
            found.push_back(o);
            playerFound_ = true;
            break;
        }
    for (SceneObject* car : found)
        if (SceneObject* label = labelOf(*car)) racers_.push_back({car, label});
}

void RacePositions::onFrame() {
    bool stale = !playerFound_;
    for (const Racer& r : racers_) stale = stale || !r.car || !r.label;
    if (stale) findRacers();

    order_.clear();
    int finishedCount = 0;
    for (size_t i = 0; i < racers_.size(); ++i) {
        const SceneObject* label = racers_[i].label.get();
        if (!label || !racers_[i].car) continue;
        if (finished(*label)) finishedCount += 1;
        else order_.push_back(i);
    }
    // Cars side by side keep the order they were found in: a plain sort with that as the
    // tie-break allocates nothing, where a stable sort takes a buffer every frame.
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const double za = racers_[a].car->transform().position().z, zb = racers_[b].car->transform().position().z;
        return za != zb ? za > zb : a < b;
    });
    for (size_t rank = 0; rank < order_.size(); ++rank)
        if (TextMesh* text = racers_[order_[rank]].label->getComponent<TextMesh>())
            text->text = std::to_string(finishedCount + static_cast<int>(rank) + 1);
}

}  // namespace levels
