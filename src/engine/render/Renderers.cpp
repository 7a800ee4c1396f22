// Renderer base, mesh renderers and the scene environment.

#include "engine/render/Mat4.h"
#include "engine/render/RenderSystem.h"
#include "platform/world.h"

namespace engine {

void Renderer::describe(Fields& f) {
    f("materials", materials);
    f("lightmapIndex", lightmapIndex);
    f("lightmapScaleOffset", lightmapScaleOffset);
    f("castShadows", castShadows);
}

// SceneDrawer finds what to draw through this list, which holds plain pointers, so onDisable has
// to take the entry out again.
void Renderer::onEnable() {
    if (RenderSystem* rs = services().render) listAdd(rs->renderers, this);
}
void Renderer::onDisable() {
    if (RenderSystem* rs = services().render) listRemove(rs->renderers, this);
}

std::shared_ptr<Material> Renderer::defaultMaterial(int) const { return nullptr; }

// An empty slot inside the list goes to defaultMaterial, not to the last material: with {A, B},
// index 5 gives B, but with {A, null}, index 1 gives defaultMaterial(1).
std::shared_ptr<Material> Renderer::sharedMaterialAt(int index) const {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) < materials.size() && materials[size_t(index)]) return materials[size_t(index)];
    // A renderer with fewer materials than sub-meshes uses its last one for the rest.
    if (!materials.empty() && static_cast<size_t>(index) >= materials.size() && materials.back()) return materials.back();
    return defaultMaterial(index);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return sharedMaterialAt(0); }

// With no materials set, the defaults are counted up to the first null, so an override of
// defaultMaterial must return null at some index or this never ends.
int Renderer::materialCount() const {
    if (!materials.empty()) return static_cast<int>(materials.size());
    int n = 0;
    while (defaultMaterial(n)) ++n;
    return n;
}

// Gives the slot a material that can be changed without touching other renderers. With three model
// materials and an empty list, materialAt(1) copies in all three shared pointers and clones only
// the second. Count is at least 1, so index 0 works even with no materials at all.
std::shared_ptr<Material> Renderer::materialAt(int index) {
    int count = std::max(materialCount(), 1);
    if (index < 0 || index >= count) return nullptr;
    if (materials.size() < static_cast<size_t>(count)) {
        // Take over the shared list first so one slot can become this renderer's own.
        std::vector<std::shared_ptr<Material>> own;
        own.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) own.push_back(sharedMaterialAt(i));
        materials = std::move(own);
    }
    auto& slot = materials[size_t(index)];
    if (!slot) slot = std::make_shared<Material>();
    else if (!ownCopies_.contains(slot.get())) slot = slot->clone();
    ownCopies_.insert(slot.get());
    return slot;
}

std::shared_ptr<Material> Renderer::material() { return materialAt(0); }

// ---- MeshRenderer ---------------------------------------------------------------

Mesh* MeshRenderer::mesh() const {
    auto* filter = getComponent<MeshFilter>();
    return filter ? filter->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    const Transform& t = transform();
    if (!m) return {t.position(), {}};
    return transformBounds(m->bounds(), Mat4::trs(t.position(), t.rotation(), t.lossyScale()));
}

// Null past the model's last material is what ends the loop in materialCount.
std::shared_ptr<Material> MeshRenderer::defaultMaterial(int index) const {
    const Mesh* m = mesh();
    if (!m || index < 0 || static_cast<size_t>(index) >= m->modelMaterials().size()) return nullptr;
    return m->modelMaterials()[size_t(index)];
}

// ---- Environment ----------------------------------------------------------------

namespace {
std::vector<Environment*>& environments() {
    static std::vector<Environment*> list;
    return list;
}
}  // namespace

void Environment::describe(Fields& f) {
    f("ambientColor", ambientColor);
    f("fogColor", fogColor);
    f("fogStart", fogStart, atLeast(0));
    // Zero turns the fog off, and with it the culling of draws beyond this distance.
    f("fogEnd", fogEnd, atLeast(0));
    f("sky", sky);
    f("skyColor", skyColor);
    f("horizonColor", horizonColor);
    f("groundCover", groundCover);
    f("wetness", wetness, between(0, 1));
    // One bit per object layer: 5 selects layers 0 and 2. Ignored while both the cover's alpha and
    // the wetness are zero.
    f("groundLayers", groundLayers);
}

void Environment::onEnable() { listAdd(environments(), this); }
void Environment::onDisable() { listRemove(environments(), this); }
Color Environment::ambient() {
    for (Environment* e : environments())
        if (e->isActiveAndEnabled()) return e->ambientColor;
    static const Color kDefault = Environment{}.ambientColor;
    return kDefault;
}
// The first enabled entry wins; on null, SceneDrawer draws neither fog nor sky.
const Environment* Environment::active() {
    for (Environment* e : environments())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

}  // namespace engine
