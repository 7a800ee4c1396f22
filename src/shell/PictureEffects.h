#pragma once
// The picture effects of a level camera: motion blur, bloom, ambient occlusion and the
// high-quality lights ("MotionBlur", "Bloom", "AO", "HQLights", 0 off and 1 on), each
// switched by its own toggle button. The high-quality lights are the scene's real-time
// directional light "KX_DirectionalLight_RT". Our renderer has no post-processing stage,
// so the other three are stored and shown on their toggles but change nothing on screen.

#include "platform/engine.h"

namespace shell {
class PictureEffects : public engine::Component {
public:
    /// The scene's real-time directional light, found by name when created unless the scene set it.
    engine::Ref<engine::SceneObject> directionalLightRT;

    /// The keys of the four effects.
    static constexpr const char* kMotionBlur = "MotionBlur";
    static constexpr const char* kBloom = "Bloom";
    static constexpr const char* kAO = "AO";
    static constexpr const char* kHQLights = "HQLights";

    /// Applies the four stored effects.
    void apply();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<PictureEffects>& t);
    void onCreate() override;
};

}  // namespace shell
