#include "vehicle/LampGlow.h"

#include "platform/window.h"

namespace vehicle {
using namespace engine;

void LampGlow::describe(Fields& f) {
    f("sharedLight", sharedLight);
    f("lightRenderer", lightRenderer);
    f("materialIndex", materialIndex);
    f("noTexture", noTexture);
    f("multiplier", multiplier);
    f("colorID", colorProperty);
    f("material", material);
    f("targetColor", targetColor);
}

void LampGlow::takeMaterial() {
    Renderer* renderer = lightRenderer.get();
    // The renderer's own copy: another car of the same model keeps its lamps dark.
    if (renderer && materialIndex >= 0 && materialIndex < renderer->materialCount())
        material = renderer->materialAt(materialIndex);
}

// A pooled car is made long before it first drives: taking the material copy when the lamp
// is made keeps that allocation out of the frames in which the car appears.
void LampGlow::onCreate() { takeMaterial(); }

void LampGlow::onFirstFrame() {
    sharedLight = getComponent<Light>();
    if (!material) takeMaterial();
    colorProperty = "_EmissionColor";
    if (material) material->enableKeyword("_EMISSION");
    if (!material || !material->hasProperty(colorProperty)) {
        // A lamp without a glowing material (or without its light) is left as it is.
        material = nullptr;
        setEnabled(false);
        return;
    }
    if (!sharedLight) logLine("VMX_LightEmission: ", name(), " has no light on its object; the lamp stays dark");
}

void LampGlow::onFrame() {
    // The glow is only seen drawn; a frame is drawn after its onFrame, so it is never stale.
    if (!material || !Window::keepsLooks()) return;
    const Light* light = sharedLight.get();
    if (!light || !light->enabled()) {
        targetColor = Color::black();
    } else {
        const Color base = noTexture ? light->color : Color::white();
        const auto k = static_cast<float>(light->intensity * multiplier);
        targetColor = {base.r * k, base.g * k, base.b * k, base.a * k};
    }
    if (material->getColor(colorProperty) != targetColor) material->setColor(colorProperty, targetColor);
}

}  // namespace vehicle
