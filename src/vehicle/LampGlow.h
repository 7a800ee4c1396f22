#pragma once
// Makes a lamp's material glow with the light on the same object: the emission colour
// follows the light's intensity (white, or the light's colour for lamps without a
// texture of their own), black while the light is switched off.

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace vehicle {
class LampGlow : public engine::Component {
public:
    /// The light on the same object, taken before the first frame.
    engine::Ref<engine::Light> sharedLight;
    /// The lamp's renderer, set on the template.
    engine::Ref<engine::Renderer> lightRenderer;
    /// Which of the renderer's materials glows.
    int materialIndex = 0;
    /// Glow in the light's colour rather than white.
    bool noTexture = false;
    double multiplier = 1;
    /// The material property the glow is written to.
    std::string colorProperty;
    /// The renderer's own copy of the glowing material.
    std::shared_ptr<engine::Material> material;
    engine::Color targetColor = engine::Color::black();

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void takeMaterial();
};

}  // namespace vehicle
