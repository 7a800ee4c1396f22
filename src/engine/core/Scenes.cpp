// Project settings, scene switching, background loads, copies of templates and records.

#include <fstream>
#include <sstream>
#include <typeindex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/core/SceneBuilder.h"
#include "platform/random.h"

namespace engine {

using json = nlohmann::json;
using A = EngineAccess;

// Reads project.json into the engine state. A missing file is accepted and logged, while a faulty
// one sets projectError, which switchTo checks before any scene load.
void loadProjectSettings() {
    EngineState& s = state();
    s.projectError.clear();
    std::string file = s.config.contentDir + "/project.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        logLine(file, ": no project settings; running without a scene list");
        return;
    }
    // A faulty file is remembered rather than half used: every scene load then fails with
    // its message, so a run never starts on a scene list or tag set that is partly missing.
    std::ostringstream text;
    text << in.rdbuf();
    auto fail = [&](const std::string& message) {
        // The settings become an empty object rather than null, so code that looks up keys in them
        // still has an object to search.
        s.project = json::object();
        s.scenePaths.clear();
        s.layerNames.clear();
        s.tags.clear();
        s.projectError = message;
        logLine(message);
    };
    std::string error;
    auto doc = parseDocument(text.str(), file, error);
    if (!doc) return fail(error);
    s.project = doc->doc;
    struct List {
        const char* key;
        std::vector<std::string>& out;
    };
    // Each list is emptied before its key is looked up, so a key that is absent leaves an empty
    // list and not the entries of an earlier load.
    for (const List& list : {List{"scenes", s.scenePaths}, List{"layers", s.layerNames}, List{"tags", s.tags}}) {
        list.out.clear();
        auto it = s.project.find(list.key);
        if (it == s.project.end()) continue;
        // The message is complete before fail() runs. That order matters, because fail() replaces
        // s.project, which the iterator points into.
        if (!it->is_array()) return fail(file + ": field '" + list.key + "': expected a list of strings, got " + it->dump());
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            if (!v.is_string())
                return fail(file + ": field '" + list.key + "[" + std::to_string(i) + "]': expected a string, got " +
                            v.dump());
            list.out.push_back(v.get<std::string>());
        }
    }
    // Layers are numbered 0 to 31, the same range that scene files are held to.
    if (s.layerNames.size() > 32) return fail(file + ": field 'layers': at most 32 layers, got " + std::to_string(s.layerNames.size()));
    if (auto it = s.project.find("physicsLayerMatrix"); it != s.project.end()) {
        if (!it->is_array()) return fail(file + ": field 'physicsLayerMatrix': expected a list of layer name pairs");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& pair = (*it)[i];
            std::string where = file + ": field 'physicsLayerMatrix[" + std::to_string(i) + "]': ";
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail(where + "expected a pair of layer names, got " + pair.dump());
            // Has to come after the lists are read, because layerFromName searches the layer names
            // just stored in the state.
            for (const json& name : pair)
                if (layerFromName(name.get<std::string>()) < 0) return fail(where + "unknown layer " + name.dump());
        }
    }
    if (auto it = s.project.find("host"); it != s.project.end()) {
        if (!it->is_object()) return fail(file + ": field 'host': expected an object of texts");
        for (auto& [key, value] : it->items()) {
            if (key != "storeLink" && key != "shareSubject" && key != "shareText")
                return fail(file + ": field 'host': unknown key '" + key + "' (known: storeLink, shareSubject, shareText)");
            if (!value.is_string()) return fail(file + ": field 'host." + key + "': expected a text, got " + value.dump());
        }
    }
    // "ads" and "gameServices" are accepted by name only; nothing in this function looks at their
    // contents.
    for (auto& [key, value] : s.project.items())
        if (key != "scenes" && key != "layers" && key != "tags" && key != "physicsLayerMatrix" && key != "ads" &&
            key != "host" && key != "gameServices")
            return fail(file + ": unknown key '" + key +
                        "' (known: scenes, layers, tags, physicsLayerMatrix, ads, host, gameServices)");
}

const json& projectSettings() { return state().project; }

// A listed name gives its position. With the layers ["World", "Car"], "Car" is 1, "Sky" is -1, and
// "Default" is 0 although it is not listed. Callers treat a negative result as unknown.
int layerFromName(std::string_view name) {
    const auto& names = state().layerNames;
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return name == "Default" ? 0 : -1;
}

// The reverse of layerFromName for display. A layer without a name comes back as its number in
// text, so 7 gives "7", except that 0 gives "Default".
std::string layerName(int layer) {
    const auto& names = state().layerNames;
    if (layer >= 0 && static_cast<size_t>(layer) < names.size()) return names[static_cast<size_t>(layer)];
    return layer == 0 ? "Default" : std::to_string(layer);
}

namespace {

void makeLive(const std::vector<SceneObject*>& roots) {
    // All roots are registered before the first is activated, so code that runs on activation can
    // already find the other roots of the scene.
    for (SceneObject* r : roots) registerLive(*r);
    for (SceneObject* r : roots)
        if (Ref<SceneObject> ref = r) activateTree(*r, true);
}

/// Starts the game clock again from zero, as an engine's first scene starts; what goes on
/// across the switch (calls, sequences and destructions waiting on game time) keeps the
/// wait it had left.
void restartGameClock(EngineState& s) {
    // At time 120, a call due at 123 becomes due at 3, and with the clock back at 0 it still waits
    // 3. Sequences that wait for something other than game time keep their wakeTime as it is.
    const double offset = s.time.time;
    for (Invocation& inv : s.invocations) inv.due -= offset;
    for (SequenceRecord& r : s.sequences)
        if (r.frame && r.wait == WaitKind::GameTime) r.wakeTime -= offset;
    for (PendingDestroy& d : s.delayedDestroys) d.due -= offset;
    s.time.time = s.time.fixedTime = s.time.physicsAccumulator = 0;
}

/// Builds the scene file at `path`; on success replaces the running scene, restarting the
/// random source from `seed` when one is given.
bool switchTo(int buildIndex, const std::string& path, std::optional<uint64_t> seed = std::nullopt) {
    EngineState& s = state();
    if (!s.projectError.empty()) {
        logLine("Scene ", buildIndex, path.empty() ? "" : " (" + path + ")",
                " cannot load: the project settings are faulty: ", s.projectError);
        return false;
    }
    // The new scene is built completely while the old one is still running. If that fails, nothing
    // has been torn down, and the builder deletes its staged objects on return.
    SceneBuilder builder;
    try {
        builder.buildScene(path);
    } catch (const LoadError& e) {
        // At start-up there is no scene to go on with; the caller ends the run.
        logLine("Scene ", buildIndex, " (", path, ") failed to load",
                s.activeSceneName.empty() ? ": " : "; the current scene goes on: ", e.what());
        return false;
    }
    // Systems hear of the unload while the old objects still exist.
    for (EngineSystem* sys : s.systemPtrs) sys->sceneUnloading();
    // Tear down the old scene, keeping roots marked to survive loads.
    std::vector<Ref<SceneObject>> old;
    for (SceneObject* o : s.objects)
        if (o && !o->parent() && !A::keepAcrossLoads(*o)) old.emplace_back(o);
    for (auto& ref : old)
        if (SceneObject* o = ref.get()) destroyNow(*o);
    // Pending destructions are finished here, before anything of the new scene goes live.
    processDestroyQueue();
    s.activeScene = buildIndex;
    s.activeSceneName = path;
    // Clock and random source are reset before the new objects wake up, so what they do on
    // activation already starts from the seed. Without a seed both simply run on.
    if (seed) {
        restartGameClock(s);
        Random::seed(*seed);
    }
    s.time.sceneStartTime = s.time.time;
    // Three cases: a given seed is recorded; the first scene without one records the configured
    // seed; any later scene without one records nothing, because its random sequence continues
    // from the scene before.
    s.sceneSeed = seed ? seed : s.firstSceneLoaded ? std::nullopt : std::optional<uint64_t>(s.config.seed);
    s.firstSceneLoaded = true;
    // Listeners run between the two scenes: the old objects are gone and the new ones are not live
    // yet.
    s.sceneSwitchingEvent(buildIndex);
    // release() must come before the builder goes out of scope, or its destructor would delete the
    // scene just made live.
    makeLive(builder.release());
    for (EngineSystem* sys : s.systemPtrs) sys->sceneLoaded(buildIndex);
    s.sceneLoadedEvent(buildIndex);
    return true;
}

// An empty result means there is no such scene; callers test for that instead of checking the
// range themselves.
std::string scenePath(int buildIndex) {
    const auto& paths = state().scenePaths;
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= paths.size()) return {};
    return paths[static_cast<size_t>(buildIndex)];
}

}  // namespace

bool loadSceneIndexNow(int buildIndex, std::optional<uint64_t> seed) {
    // Faulty settings leave the scene list empty, so the lookup below would blame the index. Going
    // to switchTo directly reports the real cause.
    if (!state().projectError.empty()) return switchTo(buildIndex, "", seed);
    std::string path = scenePath(buildIndex);
    if (path.empty()) {
        logLine("Scene ", buildIndex, " is not in the build's scene list (", Scenes::count(), " scenes)");
        return false;
    }
    return switchTo(buildIndex, path, seed);
}

// The index -1 marks a scene opened by path, outside the scene list.
bool loadSceneFileNow(const std::string& path) { return switchTo(-1, path); }

// Carries out the requests that Scenes::load and loadInBackground only record. A background load
// takes two calls, one to parse and one to switch. A direct request is handled last, so if both
// fall due in the same call, its scene is the one that stays.
void switchScenes() {
    EngineState& s = state();
    if (s.backgroundActive) {
        SceneLoad& load = s.backgroundLoad;
        if (load.progress < 0.9) {
            // Read and parse now; the switch follows at the end of the next frame.
            std::string error;
            std::string path = scenePath(load.buildIndex);
            // Only the scene's own file is parsed ahead and left in the cache. Base scenes and
            // templates are read during the switch, unless they are cached already.
            if (path.empty() || !loadDocument(path, error)) {
                logLine("Scene ", load.buildIndex, " failed to load; the current scene goes on: ",
                        path.empty() ? "not in the build's scene list" : error);
                // Done and failed are set together, so code waiting for done does not wait forever
                // after a fault.
                load.failed = load.done = true;
                s.backgroundActive = false;
                s.backgroundSeed.reset();
            } else {
                load.progress = 0.9;
            }
        } else {
            s.backgroundActive = false;
            // The exchange takes the seed and clears it in one step, so it cannot carry over to
            // another load.
            bool ok = loadSceneIndexNow(load.buildIndex, std::exchange(s.backgroundSeed, std::nullopt));
            load.progress = 1.0;
            load.done = true;
            load.failed = !ok;
        }
    }
    if (s.pendingScene >= 0) {
        int index = s.pendingScene;
        // Cleared before the load starts, so a scene requested by code that runs during the switch
        // is kept for the next call instead of being wiped out afterwards.
        s.pendingScene = -1;
        loadSceneIndexNow(index, std::exchange(s.pendingSeed, std::nullopt));
    }
}

int Scenes::activeIndex() { return state().activeScene; }
std::string Scenes::activeName() { return state().activeSceneName; }
int Scenes::count() { return static_cast<int>(state().scenePaths.size()); }
bool Scenes::exists(int buildIndex) { return !scenePath(buildIndex).empty(); }
// Only notes the wish; the switch happens in switchScenes. Of several calls before that, the last
// one counts. The seed is cleared so that one from an earlier call does not stick to this scene.
void Scenes::load(int buildIndex) {
    state().pendingScene = buildIndex;
    state().pendingSeed.reset();
}
void Scenes::load(int buildIndex, uint64_t seed) {
    state().pendingScene = buildIndex;
    state().pendingSeed = seed;
}
Event<int>& Scenes::loaded() { return state().sceneLoadedEvent; }
Event<int>& Scenes::switching() { return state().sceneSwitchingEvent; }

// There is one background record, shared by all callers: a second call starts it over, and the
// reference returned earlier then shows the new load.
const SceneLoad& Scenes::loadInBackground(int buildIndex) {
    EngineState& s = state();
    s.backgroundLoad = SceneLoad{};
    s.backgroundLoad.buildIndex = buildIndex;
    s.backgroundActive = true;
    s.backgroundSeed.reset();
    return s.backgroundLoad;
}

const SceneLoad& Scenes::loadInBackground(int buildIndex, uint64_t seed) {
    const SceneLoad& load = loadInBackground(buildIndex);
    // Stored after the call above, because the version without a seed clears it.
    state().backgroundSeed = seed;
    return load;
}

std::optional<uint64_t> Scenes::startSeed() { return state().sceneSeed; }

// ---- Copies -----------------------------------------------------------------

namespace {
// Shared last steps of both kinds of copy. The root leaves the builder, gets its name and parent,
// then its pose, and only then goes live, so code that runs on activation sees the final state.
// Copying a copy adds the suffix again: "Car(Clone)(Clone)".
SceneObject* finishCopy(SceneBuilder& builder, SceneObject* root, SceneObject* parent, const Vec3* position,
                        const Quat* rotation) {
    builder.release();
    root->setName(std::string(root->name()) + "(Clone)");
    if (parent) {
        // Linked in both directions, and before the pose is set, so that setPosition and
        // setRotation work with the new parent in place.
        A::parent(*root) = parent;
        A::children(*parent).push_back(root);
    }
    if (position) root->transform().setPosition(*position);
    if (rotation) root->transform().setRotation(*rotation);
    registerLive(*root);
    // Under an inactive parent the copy is not treated as active, whatever its own flag says.
    activateTree(*root, parent ? parent->activeInHierarchy() : true);
    return root;
}

// Faults are logged and give null, so callers of instantiate have to test the result. Without a
// position or rotation the copy keeps the local pose written in the template.
SceneObject* copyTemplate(const TemplateRef& templ, const Vec3* position, const Quat* rotation, SceneObject* parent) {
    if (templ.empty()) {
        log("instantiate: the template reference is empty");
        return nullptr;
    }
    SceneBuilder builder;
    try {
        SceneObject* root = builder.buildTemplate(templ.path);
        return finishCopy(builder, root, parent, position, rotation);
    } catch (const LoadError& e) {
        logLine("instantiate: template ", templ.path, " failed to load: ", e.what());
        return nullptr;
    }
}

SceneObject* copyObject(const SceneObject& original, const Vec3* position, const Quat* rotation, SceneObject* parent) {
    SceneBuilder builder;
    try {
        json data = writeObjectTree(original);
        SceneObject* root = builder.buildFromData(data, "copy of " + std::string(original.name()));
        // The data holds a pose local to the original's parent, which the copy may not share. With
        // that parent at x = 10, unturned and unscaled, and the original at local x = 2, a copy
        // without a parent would land at 2; passing the world pose puts it at 12, where the
        // original is.
        if (!position) {
            Vec3 p = original.transform().position();
            Quat q = original.transform().rotation();
            return finishCopy(builder, root, parent, &p, &q);
        }
        return finishCopy(builder, root, parent, position, rotation);
    } catch (const LoadError& e) {
        logLine("instantiate: copying ", original.name(), " failed: ", e.what());
        return nullptr;
    }
}
}  // namespace

SceneObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, SceneObject* parent) {
    return copyTemplate(templ, &position, &rotation, parent);
}
SceneObject* instantiate(const TemplateRef& templ, SceneObject* parent) {
    return copyTemplate(templ, nullptr, nullptr, parent);
}
SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    return copyObject(original, &position, &rotation, parent);
}
SceneObject* instantiate(const SceneObject& original, SceneObject* parent) {
    return copyObject(original, nullptr, nullptr, parent);
}

// ---- Records ----------------------------------------------------------------

namespace {
// Reads fields that belong to no scene, so the only object reference it accepts is null. Messages
// have no object path and read like "car.json: field 'gears[2]': ...".
class RecordReader : public DataFieldReader {
public:
    explicit RecordReader(std::string file) : file_(std::move(file)) {}
    SceneObject* resolveObject(const json& v) override {
        if (!v.is_null()) fail("records cannot refer to scene objects");
        return nullptr;
    }

protected:
    std::string where() const override { return file_; }
    const char* fieldJoin() const override { return ": "; }

private:
    std::string file_;
};

struct RecordCache {
    std::unordered_map<std::string, std::unique_ptr<Record>> records;
};
RecordCache& recordCache() {
    static RecordCache cache;  // records are content: kept for the whole process
    return cache;
}
}  // namespace

void readRecordData(const json& doc, const std::string& file, Record& record) {
    RecordReader reader(file);
    try {
        // The record travels as void* and is cast back to Record*. The pointer passed in must
        // therefore be exactly a Record*, not one to a derived type.
        detail::readRecord(doc, reader, [](void* r, Fields& f) { static_cast<Record*>(r)->describe(f); }, &record);
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        throw LoadError(file + ": " + e.what());
    }
}

namespace detail {
// Returns the shared record for a path and type, loading it on first use. The cache owns it, so
// callers must not delete it.
Record* loadRecord(std::string_view path, Record* (*create)(), const std::type_info& type) {
    auto& cache = recordCache().records;
    // The type is part of the key, so one file read as two record types gives two separate records
    // and neither is handed out as the other.
    std::string key = std::string(path) + "|" + type.name();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    std::string contentPath = "resources/" + std::string(path);
    std::unique_ptr<Record> record(create());
    try {
        std::string error;
        auto doc = loadDocument(contentPath, error);
        if (!doc) throw LoadError(error);
        readRecordData(doc->doc, doc->file, *record);
    } catch (const LoadError& e) {
        logLine("Record ", path, " failed to load: ", e.what());
        // A failed load is stored as null. Later calls return that null at once, without reading
        // the file or logging the fault again.
        record.reset();
    }
    // Taken before the move, which leaves the local pointer empty.
    Record* raw = record.get();
    cache.emplace(key, std::move(record));
    return raw;
}
}  // namespace detail

}  // namespace engine
