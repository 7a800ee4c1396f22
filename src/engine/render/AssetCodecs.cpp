// Asset references in data files: a path, null, a live asset's id, or (materials) a record.

#include <nlohmann/json.hpp>

#include "engine/render/AssetRegistry.h"
#include "engine/render/MeshLoader.h"

namespace engine {

namespace {

// The common way in for all three asset kinds. `load` turns a path into an asset and may take a
// second argument for the reason of a failure.
template <class T, class Load>
std::shared_ptr<T> readAssetReference(const nlohmann::json& v, FieldReader& r, const char* kind, Load load) {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) r.fail(std::string("expected the content path of a ") + kind + " or null");
    std::string text = v.get<std::string>();
    bool live = false;
    // The condition tests `live`, not `asset`: text with the live prefix must not reach the loader
    // as a path, even when its asset is gone.
    if (auto asset = resolveLiveReference(text, live); live) {
        // The cast gives null both for an asset that is gone and for one of another kind, such as
        // a mesh's id in a texture field, so both end in the same message.
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) r.fail(std::string("the ") + kind + " '" + text + "' no longer exists");
        return typed;
    }
    std::string error;
    std::shared_ptr<T> loaded;
    // Chosen at compile time from the loader's signature. A loader without an error argument
    // leaves `error` empty, and the message below then ends after the quoted name.
    if constexpr (std::is_invocable_v<Load, std::string_view, std::string&>)
        loaded = load(text, error);
    else
        loaded = load(text);
    if (!loaded) r.fail(std::string("cannot load the ") + kind + " '" + text + "'" + (error.empty() ? "" : ": " + error));
    return loaded;
}

template <class T>
void writeAssetReference(nlohmann::json& v, const std::shared_ptr<T>& m) {
    // assetReference() dereferences its argument, so null is handled here; it becomes JSON null,
    // which the reader turns back into an empty pointer.
    if (!m) v = nullptr;
    else v = assetReference(m);
}

}  // namespace

void FieldCodec<std::shared_ptr<Texture>>::read(const nlohmann::json& v, std::shared_ptr<Texture>& m, FieldReader& r) {
    m = readAssetReference<Texture>(v, r, "texture", &Texture::load);
}
void FieldCodec<std::shared_ptr<Texture>>::write(nlohmann::json& v, const std::shared_ptr<Texture>& m, FieldWriter&) {
    writeAssetReference(v, m);
}

void FieldCodec<std::shared_ptr<Mesh>>::read(const nlohmann::json& v, std::shared_ptr<Mesh>& m, FieldReader& r) {
    // The lambda gives the loader the two-argument form that readAssetReference looks for, so its
    // error text reaches the message.
    m = readAssetReference<Mesh>(v, r, "mesh", [](std::string_view p, std::string& e) { return loadMeshAsset(p, e); });
}
void FieldCodec<std::shared_ptr<Mesh>>::write(nlohmann::json& v, const std::shared_ptr<Mesh>& m, FieldWriter&) {
    writeAssetReference(v, m);
}

void FieldCodec<std::shared_ptr<Material>>::read(const nlohmann::json& v, std::shared_ptr<Material>& m,
                                                 FieldReader& r) {
    // Only an object is read as a record; null and strings take the common path below.
    if (v.is_object()) {
        // An inline material belongs to this one field; copies of the object share it.
        m = std::make_shared<Material>();
        FieldCodec<Material>::read(v, *m, r);
        return;
    }
    m = readAssetReference<Material>(v, r, "material", &Material::load);
}
void FieldCodec<std::shared_ptr<Material>>::write(nlohmann::json& v, const std::shared_ptr<Material>& m,
                                                  FieldWriter&) {
    // A material without a path is written as its live id, not as a record, so that text resolves
    // only while the material lives in this process.
    writeAssetReference(v, m);
}

}  // namespace engine
