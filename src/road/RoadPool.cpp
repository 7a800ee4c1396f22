/*
 * Lays a fixed chain of road copies along z at creation, then on each frame moves forward the ones
 * the camera has left behind. Creation depends on its order: empty templates are dropped, lengths
 * measured, copies made and then spaced by those lengths, and the templates hidden last. Chaining
 * and recycling both step templateIndex along with the road index to find each road's length.
 */
#include "road/RoadPool.h"

#include <algorithm>
#include <vector>

#include "platform/rendering.h"
#include "road/BakedLightingCopy.h"
#include "road/MainCamera.h"

namespace road {
using engine::Vec3;

void RoadPool::describe(engine::Fields& f) {
    f("reference", reference);
    f("animateNow", animateNow);
    f("roadAmountInPool", copiesPerTemplate);
    f("roadLength", roadLengths);
    f("automaticRoadLength", automaticRoadLength);
    f("manualRoadLength", manualRoadLength);
    f("asphaltLayer", asphaltLayer);
    f("roadObjects", roadTemplates);
    f("roads", roads);
    f("roadWidth", roadWidth);
    f("index", templateIndex);
}

void RoadPool::onCreate() {
    if (engine::SceneObject* camera = findMainCamera()) reference = camera;
    // A template the scene lost would break the chain's order; lay the others.
    std::erase_if(roadTemplates, [this](const RoadSegment& r) {
        if (r.roadObject) return false;
        engine::logLine("KX_RoadPooling: ", name(), " has an empty road template; it is left out");
        return true;
    });

    // Sized after the empty templates are gone, so that lengths and templates share their indices.
    roadLengths.assign(roadTemplates.size(), manualRoadLength);
    if (automaticRoadLength)
        for (int i = 0; i < templateCount(); ++i) roadLengths[i] = measureRoadLength(i);

    createRoads();
    chainRoads();
    // Only the copies are seen.
    for (const RoadSegment& r : roadTemplates)
        if (r.roadObject->activeSelf()) r.roadObject->setActive(false);
    // chainRoads() leaves the index wherever its last step ended; the first recycling pass must
    // start at template 0 for road 0.
    templateIndex = 0;
}

double RoadPool::measureRoadLength(int roadIndex) {
    if (roadIndex < 0 || roadIndex >= templateCount() || !roadTemplates[roadIndex].roadObject) return manualRoadLength;
    // The copy is made without rotation so that the z side of its box runs along the road.
    engine::SceneObject* copy =
        engine::instantiate(*roadTemplates[roadIndex].roadObject, Vec3::zero(), engine::Quat::identity());
    if (!copy) return manualRoadLength;

    std::vector<engine::Renderer*> renderers;
    copy->getComponentsInChildren(renderers, true);
    double length = manualRoadLength;
    if (renderers.empty()) {
        engine::logLine("KX_RoadPooling: road template ", roadTemplates[roadIndex].roadObject->name(),
                        " has no renderer to measure; it counts as ", manualRoadLength, " m");
    } else {
        engine::Bounds box = renderers.front()->bounds();
        // The layer's bit is compared with the whole mask, so asphaltLayer must hold exactly one
        // layer; a mask of two would match no renderer here.
        for (engine::Renderer* r : renderers)
            if (&r->object() != copy && engine::layerBit(r->object().layer()) == asphaltLayer) box.encapsulate(r->bounds());
        length = box.size().z;
    }
    // Out of the world at once: destruction waits for the end of the frame, and the copy
    // must not meet anything in the physics steps before it.
    copy->setActive(false);
    engine::destroy(copy);
    return length;
}

void RoadPool::createRoads() {
    engine::SceneObject& allRoads = engine::createObject("All Roads");
    const int n = templateCount();
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    roads.reserve(static_cast<size_t>(std::max(copiesPerTemplate, 0)) * n);
    // Fetched only when there is something to copy, since instance() may create an object. When it
    // stays null the loops below do not reach it.
    BakedLightingCopy* lightmaps = n > 0 && copiesPerTemplate > 0 ? BakedLightingCopy::instance() : nullptr;
    // Rounds are the outer loop, so three templates are laid as 0, 1, 2, 0, 1, 2 and so on.
    for (int round = 0; round < copiesPerTemplate; ++round) {
        for (int i = 0; i < n; ++i) {
            engine::SceneObject& templ = *roadTemplates[i].roadObject;
            engine::SceneObject* copy = engine::instantiate(templ);
            if (!copy) continue;
            roads.emplace_back(copy);
            lightmaps->alignLightmaps(templ, *copy);
            copy->setParent(&allRoads, true);
        }
    }
}

// Leaves road 0 in its place and sets each later road at the previous one's z plus the previous
// template's length. Lengths of 60 and 40 give offsets 0, 60, 100, 160. Roads keep their height,
// and x becomes 0.
void RoadPool::chainRoads() {
    const int n = templateCount();
    templateIndex = 0;
    for (size_t k = 0; k < roads.size(); ++k) {
        if (k >= 1) {
            engine::SceneObject* previous = roads[k - 1].get();
            engine::SceneObject* road = roads[k].get();
            // Adding n before the modulo keeps the index from going negative: with n = 3, index 0
            // gives 2.
            const int previousTemplate = (templateIndex + n - 1) % n;
            if (previous && road) {
                const double z = previous->transform().position().z + roadLengths[previousTemplate];
                road->transform().setPosition({0, road->transform().position().y, z});
            }
        }
        templateIndex = (templateIndex + 1) % n;
    }
}

void RoadPool::onFrame() {
    if (animateNow) animateRoads();
}

void RoadPool::animateRoads() {
    const int n = templateCount();
    // Also keeps the modulo below from dividing by zero.
    if (n == 0 || roads.empty()) return;
    // The camera may come into the scene after the pool.
    if (!reference) reference = findMainCamera();
    if (!reference) return;
    const double cz = reference->transform().position().z;
    const double chain = static_cast<double>(roads.size());
    // The index carries over between passes: 30 roads over 3 templates bring it back to 0. A road
    // moves at most once per frame. With 20 roads of 60 m, the one at z = 0 stays while the camera
    // is at 120 and goes to 1200 once it is beyond.
    for (size_t k = 0; k < roads.size(); ++k) {
        const double length = roadLengths[templateIndex];
        if (engine::SceneObject* road = roads[k].get()) {
            engine::Transform& t = road->transform();
            const Vec3 p = t.position();
            // Strictly more than two lengths past the road's origin.
            if (cz > p.z + 2 * length) t.setPosition({0, p.y, p.z + length * chain});
        }
        templateIndex = (templateIndex + 1) % n;
    }
}

}  // namespace road
