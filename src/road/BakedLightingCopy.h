#pragma once
// Copies baked lighting from template objects to their copies, so road segments made at
// run time look lit like the ones placed in the scene. Our renderer draws real-time light
// only; the light-map index and scale-offset are carried along for content that has them.

#include <vector>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace road {
class BakedLightingCopy : public engine::Component {
public:
    /// The last pair of trees aligned, depth first.
    std::vector<engine::Ref<engine::Renderer>> referenceRenderers;
    std::vector<engine::Ref<engine::Renderer>> targetRenderers;

    void describe(engine::Fields& f) override;

    /// The scene's component, searched once and cached; made on an object "SetLightmaps"
    /// when the scene has none.
    static BakedLightingCopy* instance();

    /// Gives every renderer of `target`'s tree the baked lighting of the renderer at the
    /// same place in `reference`'s tree (both listed depth first); renderers of the target
    /// beyond the reference's count keep their own.
    void alignLightmaps(const engine::SceneObject& reference, const engine::SceneObject& target);

private:
    static inline engine::ClassField<engine::Ref<BakedLightingCopy>> instance_{};
};

}  // namespace road
