// Materials: values, named properties and keywords, loading by path.

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/log.h"
#include "engine/core/AssetPaths.h"
#include "engine/render/AssetRegistry.h"

namespace engine {

// clone() copies these same ten fields by hand, so a field added here needs a line there too.
void Material::describe(Fields& f) {
    f("color", color);
    f("texture", texture);
    f("textureScale", textureScale);
    f("textureOffset", textureOffset);
    f("blend", blend);
    f("lit", lit);
    f("emissionColor", emissionColor);
    f("emissionEnabled", emissionEnabled);
    f("doubleSided", doubleSided);
    f("renderQueue", renderQueue);
}

// The copy starts from a default Material, so the asset path recorded by load() does not come
// along. Clone before changing a loaded material for one user, because load() hands the same
// object to everyone who asks for that path.
std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->texture = texture;
    m->textureScale = textureScale;
    m->textureOffset = textureOffset;
    m->blend = blend;
    m->lit = lit;
    m->emissionColor = emissionColor;
    m->emissionEnabled = emissionEnabled;
    m->doubleSided = doubleSided;
    m->renderQueue = renderQueue;
    return m;
}

bool Material::hasProperty(std::string_view name) const {
    // The emission colour counts as a property only while the material is lit; setColor and
    // getColor follow the same rule.
    return name == "_Color" || (lit && name == "_EmissionColor");
}

void Material::setColor(std::string_view name, Color c) {
    // Unknown names are ignored without a message. Setting the emission colour does not switch
    // emission on; that takes the _EMISSION keyword.
    if (name == "_Color") color = c;
    else if (lit && name == "_EmissionColor") emissionColor = c;
}

Color Material::getColor(std::string_view name) const {
    if (name == "_Color") return color;
    if (lit && name == "_EmissionColor") return emissionColor;
    // Black also stands for "no such property", so ask hasProperty when the difference matters.
    return Color::black();
}

void Material::enableKeyword(std::string_view keyword) {
    if (keyword == "_EMISSION") emissionEnabled = true;
}
void Material::disableKeyword(std::string_view keyword) {
    if (keyword == "_EMISSION") emissionEnabled = false;
}
bool Material::isKeywordEnabled(std::string_view keyword) const { return keyword == "_EMISSION" && emissionEnabled; }

namespace {

/// Reads a material record outside of a scene load (a material file): errors name the file.
class MaterialFileReader : public FieldReader {
public:
    explicit MaterialFileReader(std::string file) : file_(std::move(file)) {}
    [[noreturn]] void fail(std::string_view message) override {
        std::string where;
        // Joins the nested names with dots: "a" then "b" gives "a.b".
        for (auto& p : path_) where += (where.empty() ? "" : ".") + p;
        throw std::runtime_error(file_ + ": field '" + where + "': " + std::string(message));
    }
    SceneObject* resolveObject(const nlohmann::json&) override {
        fail("a material file cannot refer to objects");
        return nullptr;
    }
    void checkTemplate(const std::string&) override { fail("a material file cannot refer to templates"); }
    // Each push needs its matching pop, or fail() would name the wrong field.
    void pushPath(std::string_view e) override { path_.emplace_back(e); }
    void popPath() override { path_.pop_back(); }

private:
    std::string file_;
    std::vector<std::string> path_;
};

}  // namespace

std::shared_ptr<Material> Material::load(std::string_view path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
    // Held through the whole read, so two threads cannot load one path twice. The mutex is not
    // recursive: nothing called below may come back into load().
    std::lock_guard lock(mutex);
    std::string key(path);
    // The key is the path as given, so "rock" and "rock.json" are separate entries although both
    // look for rock.json.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = resolveAssetPath(key.ends_with(".json") ? key : key + ".json");
    if (file.empty()) {
        logLine("Material ", path, ": no such file in the content folder");
        return nullptr;
    }
    std::ifstream in(file);
    nlohmann::json doc;
    try {
        // The flags turn on exceptions, which the catch below relies on, and allow comments in the
        // JSON.
        doc = nlohmann::json::parse(in, nullptr, true, true);
        auto m = std::make_shared<Material>();
        MaterialFileReader reader(file);
        FieldCodec<Material>::read(doc, *m, reader);
        AssetAccess::setPath(*m, key);
        // Stored only after every field was read, so a failed file leaves no half-filled material
        // behind and the next call tries again.
        cache.emplace(key, m);
        return m;
    } catch (const std::exception& e) {
        logLine("Material ", e.what());
        return nullptr;
    }
}

}  // namespace engine
