// Lights, lens flares, projectors and precipitation: settings plus their place in the renderer's lists.

#include "engine/render/RenderSystem.h"

namespace engine {

// The strings are the names these settings carry in data, so renaming one breaks existing records
// even if the member stays the same.
void Light::describe(Fields& f) {
    // "type" names the component in data files, so the kind of light goes by "lightType".
    f("lightType", type);
    f("color", color);
    f("intensity", intensity, atLeast(0));
    f("range", range, atLeast(0));
    // Spot angle is the one light setting passed with an upper limit; intensity and range only get
    // a floor of 0.
    f("spotAngle", spotAngle, between(0, 180));
    f("renderMode", renderMode);
    f("cullingMask", cullingMask);
    f("flare", flare);
}
void Light::onEnable() {
    // Without a render service the pointer is null and the light joins no list. The list is handed
    // the bare `this`, so onDisable must take it out again before the component is destroyed.
    if (RenderSystem* rs = services().render) listAdd(rs->lights, this);
}
void Light::onDisable() {
    if (RenderSystem* rs = services().render) listRemove(rs->lights, this);
}

void LensFlare::describe(Fields& f) {
    f("brightness", brightness);
    f("color", color);
    f("fadeSpeed", fadeSpeed);
    f("flare", flare);
}
void LensFlare::onEnable() {
    if (RenderSystem* rs = services().render) listAdd(rs->flares, this);
}
void LensFlare::onDisable() {
    // Must name the same list as onEnable, or the renderer keeps an entry for a disabled flare.
    if (RenderSystem* rs = services().render) listRemove(rs->flares, this);
}

void Projector::describe(Fields& f) {
    f("material", material);
    f("fieldOfView", fieldOfView);
    f("aspectRatio", aspectRatio);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("ignoreLayers", ignoreLayers);
}
void Projector::onEnable() {
    if (RenderSystem* rs = services().render) listAdd(rs->projectors, this);
}
void Projector::onDisable() {
    if (RenderSystem* rs = services().render) listRemove(rs->projectors, this);
}

void Precipitation::describe(Fields& f) {
    f("kind", kind);
    f("count", count, between(0, 20000));
    // Radius and height start at 1, while count, length and width may be 0.
    f("radius", radius, between(1, 200));
    f("height", height, between(1, 200));
    f("fallSpeed", fallSpeed, atLeast(0));
    f("wind", wind);
    f("length", length, atLeast(0));
    f("width", width, atLeast(0));
    f("color", color);
}
void Precipitation::onEnable() {
    if (RenderSystem* rs = services().render) listAdd(rs->precipitation, this);
}
void Precipitation::onDisable() {
    if (RenderSystem* rs = services().render) listRemove(rs->precipitation, this);
}

}  // namespace engine
