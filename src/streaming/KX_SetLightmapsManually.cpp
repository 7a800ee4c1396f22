/*
 * Copies lightmap index and scale-offset from the renderers of one object tree to those of
 * another. Both trees are first flattened into member lists, which are refilled at each call and
 * then walked in step.
 */
#include "streaming/KX_SetLightmapsManually.h"

#include <algorithm>

void KX_SetLightmapsManually::describe(engine::Fields& f) {
    f("referenceRenderers", referenceRenderers);
    f("targetRenderers", targetRenderers);
}

KX_SetLightmapsManually* KX_SetLightmapsManually::Instance() {
    // An existing component wins; an object is created for one only when the search finds none.
    if (!instance.get()) {
        auto* found = engine::findObjectOfType<KX_SetLightmapsManually>();
        if (!found) found = engine::createObject("SetLightmaps").addComponent<KX_SetLightmapsManually>();
        instance = engine::Ref<KX_SetLightmapsManually>(found);
    }
    return instance.get().get();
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

void KX_SetLightmapsManually::AlignLightmaps(const engine::SceneObject& reference, const engine::SceneObject& target) {
    collect(reference, referenceRenderers);
    collect(target, targetRenderers);
    // Pairs are matched by index alone, so both trees must list their renderers in the same order.
    // With 5 and 3 renderers the first 3 pairs are copied.
    const size_t n = std::min(referenceRenderers.size(), targetRenderers.size());
    for (size_t i = 0; i < n; ++i) {
        const engine::Renderer* from = referenceRenderers[i].get();
        engine::Renderer* to = targetRenderers[i].get();
        if (!from || !to) continue;
        to->lightmapIndex = from->lightmapIndex;
        to->lightmapScaleOffset = from->lightmapScaleOffset;
    }
}
