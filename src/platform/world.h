#pragma once
// Creating, copying, finding and destroying scene objects; scenes and records.
// Look-ups see active objects only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/fields.h"

namespace engine {

/// A new empty object at the origin (local to `parent` when given), active.
SceneObject& createObject(std::string_view name, SceneObject* parent = nullptr);

/// A copy of a template file, named after the template with "(Clone)". References inside
/// the copy are remapped. When the template cannot be loaded (missing, or any fault in it or
/// in a template, model or sound it names) this returns nullptr, creates nothing, and logs
/// one line "instantiate: template <path> failed to load: <file>: object '<path>', component
/// <type>, field '<field>': <what is wrong>". Callers test the result.
SceneObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
SceneObject* instantiate(const TemplateRef& templ, SceneObject* parent = nullptr);
/// A copy of a live object and its subtree, with current field values, named "<name>(Clone)".
SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);

/// Destroys the object with its subtree at the end of this frame (or after `delay` game seconds).
void destroy(SceneObject* object, double delay = 0.0);
/// Destroys one component at the end of this frame.
void destroy(Component* component);
/// Keeps a root object alive when another scene is loaded.
void keepAcrossLoads(SceneObject& object);

SceneObject* find(std::string_view name);
SceneObject* findWithTag(std::string_view tag);
void findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out);
/// Every live component in creation order (active or not); use the typed look-ups below.
const std::vector<Component*>& allComponents();

/// The first component of type T on an active object (enabled or not), in creation order.
template <class T>
T* findObjectOfType() {
    for (Component* c : allComponents())
        if (c && c->object().activeInHierarchy())
            if (T* t = detail::componentAs<T>(c)) return t;
    return nullptr;
}
template <class T>
void findObjectsOfType(std::vector<T*>& out) {
    for (Component* c : allComponents())
        if (c && c->object().activeInHierarchy())
            if (T* t = detail::componentAs<T>(c)) out.push_back(t);
}

/// Layer and tag names from the project settings.
int layerFromName(std::string_view name);  // -1 if unknown
std::string layerName(int layer);

// ---- Scenes -----------------------------------------------------------------

/// A background scene load. `progress` runs 0..1; the scene switches at the end of the
/// frame in which it reaches 1.
struct SceneLoad {
    int buildIndex = -1;
    double progress = 0;
    bool done = false;
    bool failed = false;
};

struct Scenes {
    /// The build index of the running scene (0 = main menu, 1-12 = levels).
    static int activeIndex();
    static std::string activeName();
    static int count();
    /// True when the build's scene list has a scene at this index (levels not built yet
    /// leave their slot empty).
    static bool exists(int buildIndex);
    /// Loads the scene at the end of this frame, replacing the running one.
    static void load(int buildIndex);
    /// The same, starting the scene from `seed` as a seeded background load does.
    static void load(int buildIndex, uint64_t seed);
    /// Starts a background load; the object stays valid until the next load starts.
    static const SceneLoad& loadInBackground(int buildIndex);
    /// A background load whose scene starts from `seed`: as it switches in, before its
    /// objects are made, the random source restarts from the seed and the game clock from
    /// zero, so the scene plays as it does when it is the first scene of an engine made
    /// with that seed.
    static const SceneLoad& loadInBackground(int buildIndex, uint64_t seed);
    /// The seed the running scene started from: the engine's own for its first scene, the
    /// one a seeded load was given; empty when the scene went on with the random source as
    /// the scene before left it.
    static std::optional<uint64_t> startSeed();
    /// Raised after a scene was loaded and its objects created, with the build index.
    static Event<int>& loaded();
    /// Raised as a scene switches in, with its build index: the scene before is gone, the
    /// random source and clock have restarted from its seed (startSeed() is the new
    /// scene's), and none of its objects is made yet.
    static Event<int>& switching();
};

// ---- Records ----------------------------------------------------------------

/// A data asset loaded by resource path ("KX_Assets/KX_TarvossProperties") from
/// content/resources/<path>.json, once per process.
class Record {
public:
    virtual ~Record() = default;
    virtual void describe(Fields& f) = 0;
};

namespace detail {
Record* loadRecord(std::string_view path, Record* (*create)(), const std::type_info& type);
}

/// The record at `path`, loaded on first use and kept; nullptr (and a log line naming the
/// file and field) when it is missing or faulty.
template <class T>
const T* loadRecord(std::string_view path) {
    return static_cast<const T*>(detail::loadRecord(path, []() -> Record* { return new T(); }, typeid(T)));
}

}  // namespace engine
