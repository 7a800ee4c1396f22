/*
 * Pairs the renderers of two object trees by their place in a listing and copies the light-map
 * index and scale-offset across each pair. Both lists are fields of the shared component, so each
 * alignment replaces the lists of the one before.
 */
#include "road/BakedLightingCopy.h"

#include <algorithm>

namespace road {
void BakedLightingCopy::describe(engine::Fields& f) {
    f("referenceRenderers", referenceRenderers);
    f("targetRenderers", targetRenderers);
}

BakedLightingCopy* BakedLightingCopy::instance() {
    // The search sees active objects only: a component on an inactive object is passed over and a
    // new one made.
    if (!instance_.get()) {
        auto* found = engine::findObjectOfType<BakedLightingCopy>();
        if (!found) found = engine::createObject("SetLightmaps").addComponent<BakedLightingCopy>();
        instance_ = engine::Ref<BakedLightingCopy>(found);
    }
    return instance_.get().get();
}

namespace {
void collect(const engine::SceneObject& root, std::vector<engine::Ref<engine::Renderer>>& out) {
    std::vector<engine::Renderer*> found;
    root.getComponentsInChildren(found, true);
    out.clear();
    out.reserve(found.size());
    for (engine::Renderer* r : found) out.emplace_back(r);
}
}  // namespace

void BakedLightingCopy::alignLightmaps(const engine::SceneObject& reference, const engine::SceneObject& target) {
    collect(reference, referenceRenderers);
    collect(target, targetRenderers);
    // With 5 reference and 3 target renderers, 3 pairs are copied. Pairing is by index alone, so
    // both trees need the same layout.
    const size_t n = std::min(referenceRenderers.size(), targetRenderers.size());
    for (size_t i = 0; i < n; ++i) {
        const engine::Renderer* from = referenceRenderers[i].get();
        engine::Renderer* to = targetRenderers[i].get();
        if (!from || !to) continue;
        to->lightmapIndex = from->lightmapIndex;
        to->lightmapScaleOffset = from->lightmapScaleOffset;
    }
}

}  // namespace road
