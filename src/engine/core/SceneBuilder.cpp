/*
 * Turns JSON content, or a tree written from live objects, into staged objects that a caller later
 * makes live. Scenes, templates and copies go through buildObject, which creates objects, applies
 * their own keys and records their ids, while component fields are only queued. Once the whole
 * tree exists, readAllFields works through the queue in order, so a reference may name an object
 * described later, and a later value replaces an earlier one. The queue points into parsed JSON
 * and id scopes, which must stay alive until then. Faults travel as LoadError. writeObjectTree
 * goes the other way and produces the data buildFromData reads.
 */
#include "engine/core/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

using json = nlohmann::json;
using A = EngineAccess;

// The names that references in one set of data can use. A scene shares one Scope with the scenes
// it extends, while each template instance gets its own, so two instances can hold the same ids
// without a clash. A null entry marks a name that cannot be resolved because objects share it.
struct SceneBuilder::Scope {
    std::unordered_map<std::string, SceneObject*> ids;
};

// ---- Reading fields with error paths ----------------------------------------

/// "keys", "[2]", ".value" -> "keys[2].value"
std::string fieldPath(const std::vector<std::string>& parts) {
    std::string s;
    for (auto& p : parts) s += p;
    // Member parts bring their own dot, so ".pos" and ".x" join to ".pos.x" and the leading dot
    // has to go to give "pos.x".
    if (!s.empty() && s[0] == '.') s.erase(0, 1);
    return s;
}

// Puts together the place from where(), the joint from fieldJoin() and the field path, for example
// "a.json: object 'car', component Motor, field 'gears[2]': ...". While no field is being read the
// path is empty and that part is left out, as for an unknown field name.
void DataFieldReader::fail(std::string_view message) {
    std::string place = where();
    if (!path_.empty()) place += std::string(fieldJoin()) + "field '" + fieldPath(path_) + "'";
    throw LoadError(place + ": " + std::string(message));
}

void DataFieldReader::checkTemplate(const std::string& path) {
    std::string error;
    // This goes through the document cache, so the parse paid for here is reused when the template
    // is copied later.
    auto doc = loadDocument(path, error);
    if (!doc) fail(error);
    // Its objects are built when it is copied, maybe long after this load; its shape is
    // checked now so a scene file cannot be named where a template belongs.
    if (doc->doc.size() != 1 || !doc->doc.contains("object"))
        fail(doc->file + ": not a template (a template file holds exactly one key, \"object\")");
}

// Reads the fields of one queue entry for readAllFields. It adds what the base class cannot know:
// which object a reference means, and which file, object and component an error belongs to. The
// builder and the Scope are only borrowed, so a Reader must not outlive them.
class SceneBuilder::Reader : public DataFieldReader {
public:
    Reader(const SceneBuilder& b, Scope* scope, std::string file, std::string objectPath, std::string component)
        : builder_(b), scope_(scope), file_(std::move(file)), objectPath_(std::move(objectPath)),
          component_(std::move(component)) {}

    // Values of a copy come from an object that already runs with them, so they are reported as
    // not needing checks. The same flag lets applyObjectKeys keep a zero or negative scale.
    bool checksValues() const override { return !builder_.copying_; }

    // Null means no object, a "handle" leads straight to a live object, and a "ref" is looked up
    // in the Scope. A handle is tried first if both keys are present. A ref that finds nothing is
    // a fault rather than a null, so a misspelt id cannot pass unnoticed.
    SceneObject* resolveObject(const json& v) override {
        if (v.is_null()) return nullptr;
        if (!v.is_object()) fail(R"(expected a reference {"ref": "id"} or null, got )" + v.dump());
        if (auto h = v.find("handle"); h != v.end()) {
            // A live object outside a copied tree. Only copies write these: a data file that
            // names a handle would reach whatever happens to live in that slot.
            if (!builder_.copying_) fail(R"(live handles are for copies only; use {"ref": "id"})");
            if (!h->is_array() || h->size() != 2 || !(*h)[0].is_number_unsigned() || !(*h)[1].is_number_unsigned())
                fail("expected a handle [index, generation], got " + h->dump());
            auto index = (*h)[0].get<uint64_t>();
            auto gen = (*h)[1].get<uint64_t>();
            // Both numbers are read at 64 bits and compared before the casts below. Without this,
            // 4294967296 would be cut to 0 and name a different slot.
            if (index > UINT32_MAX || gen > UINT32_MAX) fail("expected a handle [index, generation], got " + h->dump());
            // Written by writeObjectTree from an object a moment ago, so the slot holds an object.
            return static_cast<SceneObject*>(
                detail::resolveHandle(static_cast<uint32_t>(index), static_cast<uint32_t>(gen)));
        }
        auto r = v.find("ref");
        if (r == v.end() || !r->is_string()) fail(R"(expected a reference {"ref": "id"} or null, got )" + v.dump());
        SceneObject* o = scope_ ? builder_.resolve(*scope_, r->get<std::string>()) : nullptr;
        if (!o) fail("reference to unknown object '" + r->get<std::string>() + "'");
        return o;
    }

protected:
    std::string where() const override {
        std::string place = file_ + ": object '" + objectPath_ + "'";
        if (!component_.empty()) place += ", component " + component_;
        return place;
    }

private:
    const SceneBuilder& builder_;
    Scope* scope_;
    std::string file_, objectPath_, component_;
};

namespace {

// Collects the fields a component reports from describe(), so that JSON keys can be matched to
// them by name. The name pointers are kept as given, without copying the text, so the text must
// live at least as long as the index.
struct FieldIndex : Fields {
    struct Entry {
        const char* name;
        FieldSlot slot;
    };
    std::vector<Entry> entries;
    void visit(const char* name, const FieldSlot& slot) override { entries.push_back({name, slot}); }
    // The result points into the entries vector, so it holds only until another visit() adds an
    // entry. Null means the component has no such field.
    const Entry* find(const std::string& name) const {
        for (auto& e : entries)
            if (name == e.name) return &e;
        return nullptr;
    }
    std::string names() const {
        std::string s;
        for (auto& e : entries) s += (s.empty() ? "" : ", ") + std::string(e.name);
        return s.empty() ? "none" : s;
    }
};

[[noreturn]] void failAt(const std::string& file, const std::string& path, const std::string& message) {
    throw LoadError(file + ": object '" + path + "': " + message);
}

// Root objects get no leading slash: "" and "car" give "car", then "car" and "wheel" give
// "car/wheel".
std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

Vec3 readVec3(const json& v, const std::string& file, const std::string& path, const char* key) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        failAt(file, path, std::string("'") + key + "': expected a list of 3 numbers, got " + v.dump());
    Vec3 out{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    // JSON text has no way to write NaN or infinity, but a tree written from a live object can
    // carry them as numbers, and those pass the is_number() tests above.
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z))
        failAt(file, path, std::string("'") + key + "': expected a list of 3 finite numbers, got " + v.dump());
    return out;
}

// Deeper than any scene or car needs; it stops a template that places itself, and keeps
// the builder's recursion far from the end of the stack.
constexpr int kMaxDepth = 64;

}  // namespace

// ---- Documents --------------------------------------------------------------

namespace {

/// Follows the key path while a failed parse runs again, so the message can say where in
/// the file the fault is ("objects[2].components[0].mass") as well as the line.
class FaultLocator : public json::json_sax_t {
public:
    std::string message;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    // Every open object or array is one Level on the stack. The path in an error message is read
    // from the levels still open at the fault.
    bool start_object(std::size_t) override {
        stack_.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& k) override {
        stack_.back().key = k;
        return true;
    }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override {
        stack_.push_back({true, 0, {}});
        return true;
    }
    bool end_array() override { return end(); }
    // Cuts the library's "[json.exception...] " prefix and puts the key path in front when there
    // is one. Returning false ends the parse, so the message describes the first fault only.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        message = what;
        std::string at = path();
        if (!at.empty()) message = "at '" + at + "': " + message;
        return false;
    }

private:
    // For an array, index counts the elements already finished, which is also the index of the one
    // being read. For an object, key is the last key seen.
    struct Level {
        bool isArray;
        size_t index;
        std::string key;
    };
    // Counts a finished value, which matters only directly inside an array. In {"objects": [{"a":
    // 1}, {"b": }]} the 1 changes nothing, closing the first object moves the array's index to 1,
    // and the fault is then reported at "objects[1].b".
    bool value() {
        if (!stack_.empty() && stack_.back().isArray) ++stack_.back().index;
        return true;
    }
    bool end() {
        // The level must be popped before value() runs, because a closed container counts as one
        // element of the array around it, not of itself.
        stack_.pop_back();
        return value();
    }
    std::string path() const {
        std::string p;
        for (const Level& l : stack_) {
            // An object whose first key has not been read yet has an empty key and adds nothing to
            // the path.
            if (l.isArray) p += "[" + std::to_string(l.index) + "]";
            else if (!l.key.empty()) p += (p.empty() ? "" : ".") + l.key;
        }
        return p;
    }
    std::vector<Level> stack_;
};

}  // namespace

std::shared_ptr<CachedDocument> parseDocument(std::string_view text, const std::string& file, std::string& error) {
    auto doc = std::make_shared<CachedDocument>();
    doc->file = file;
    // Faults other than syntax (a number beyond the double range) are exceptions of their
    // own class; every one of them is a fault of the file.
    doc->doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    // With exceptions off, the first parse says only that it failed. The text is parsed again just
    // for the message, with the same comment setting, or the second run would stop at a comment
    // instead of the real fault.
    if (doc->doc.is_discarded()) {
        FaultLocator locator;
        json::sax_parse(text, &locator, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
        error = file + ": not valid JSON: " + (locator.message.empty() ? "unreadable" : locator.message);
        return nullptr;
    }
    if (!doc->doc.is_object()) {
        error = file + ": expected an object at the top level";
        return nullptr;
    }
    return doc;
}

// Returns the cached document if the path was loaded before, otherwise reads and parses the file.
// Failures are not cached, so a later call tries the file again. The cache key is the path as
// given: "scenes/a" and "scenes/a.json" read the same file but make two entries.
std::shared_ptr<CachedDocument> loadDocument(const std::string& contentPath, std::string& error) {
    EngineState& s = state();
    auto it = s.documents.find(contentPath);
    if (it != s.documents.end()) return it->second;
    std::string file = s.config.contentDir + "/" + contentPath;
    // The size test comes first because size() - 5 is unsigned and would wrap around for a shorter
    // string.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read (no such content file)";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = parseDocument(text.str(), file, error);
    if (!doc) return nullptr;
    s.documents.emplace(contentPath, doc);
    return doc;
}

// The throwing form of loadDocument for use while building. Queue entries point into the JSON, so
// the builder keeps its own share of each document and does not depend on the cache holding on to
// it.
std::shared_ptr<CachedDocument> SceneBuilder::document(const std::string& contentPath) {
    std::string error;
    auto doc = loadDocument(contentPath, error);
    if (!doc) throw LoadError(error);
    keepAlive_.push_back(doc);
    return doc;
}

// ---- Building ---------------------------------------------------------------

SceneBuilder::SceneBuilder() = default;

SceneBuilder::~SceneBuilder() {
    // Only roots are listed here; children hang from their parents. After release() the list is
    // empty and nothing is deleted.
    for (SceneObject* r : roots_) deleteStaged(r);
}

std::vector<SceneObject*> SceneBuilder::release() {
    std::vector<SceneObject*> out;
    // Swapping empties roots_ in the same step, so ownership passes to the caller and the
    // destructor finds nothing left to delete.
    out.swap(roots_);
    return out;
}

template <class Build>
void SceneBuilder::guarded(const std::string& file, Build&& build) {
    // A LoadError already names its place and passes unchanged. Other standard exceptions, such as
    // a type error from the JSON library, are turned into a LoadError, so callers need to catch
    // only that one type.
    try {
        build();
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        // A fault the checks above do not name yet still fails the load, not the process.
        throw LoadError(file + ": " + e.what());
    }
}

void SceneBuilder::buildScene(const std::string& contentPath) {
    guarded(contentPath, [&] {
        // Scopes are held through unique_ptr because the queue keeps raw Scope pointers. Templates
        // add further scopes while the scene is built, and the vector may move its elements, but
        // each Scope stays where it is.
        scopes_.push_back(std::make_unique<Scope>());
        buildDocument(document(contentPath), *scopes_.back(), 0);
        readAllFields();
    });
}

void SceneBuilder::buildDocument(const std::shared_ptr<CachedDocument>& doc, Scope& scope, int depth) {
    const json& d = doc->doc;
    const std::string& file = doc->file;
    // The first file has depth 0, so a chain of nine files passes and the tenth fails. A scene
    // that extends itself ends here too.
    if (depth > 8) throw LoadError(file + ": 'extends' goes more than 8 scenes deep (a cycle?)");
    for (auto& [key, value] : d.items())
        if (key != "extends" && key != "objects" && key != "patches")
            throw LoadError(file + ": unknown key '" + key + "' (known: extends, objects, patches)");
    // The order is fixed: base scene first, then this file's objects, then its patches. A patch
    // can therefore target objects from the base as well as from this file, since all of them
    // register in the same scope.
    if (auto e = d.find("extends"); e != d.end()) {
        if (!e->is_string()) throw LoadError(file + ": 'extends' must name a scene file");
        buildDocument(document(e->get<std::string>()), scope, depth + 1);
    }
    if (auto objs = d.find("objects"); objs != d.end()) {
        if (!objs->is_array()) throw LoadError(file + ": 'objects' must be a list");
        for (const json& o : *objs) buildObject(o, nullptr, scope, file, "");
    }
    if (auto patches = d.find("patches"); patches != d.end()) {
        if (!patches->is_array()) throw LoadError(file + ": 'patches' must be a list");
        for (const json& p : *patches) applyPatch(p, scope, file);
    }
}

SceneObject* SceneBuilder::buildTemplate(const std::string& contentPath) {
    SceneObject* o = nullptr;
    guarded(contentPath, [&] {
        auto doc = document(contentPath);
        const json& d = doc->doc;
        auto root = d.find("object");
        if (root == d.end() || d.size() != 1)
            throw LoadError(doc->file + ": a template file holds exactly one key, \"object\"");
        // A fresh scope means that references in the template can name only objects of the
        // template itself.
        scopes_.push_back(std::make_unique<Scope>());
        o = buildObject(*root, nullptr, *scopes_.back(), doc->file, "");
        readAllFields();
    });
    return o;
}

// Switches the builder to copy mode and leaves it there, so one builder should not go on to load
// content files. The origin text stands where a file name would in messages. The object data must
// outlive this call only, because the queue is emptied before it returns.
SceneObject* SceneBuilder::buildFromData(const json& object, const std::string& origin) {
    SceneObject* o = nullptr;
    copying_ = true;
    guarded(origin, [&] {
        scopes_.push_back(std::make_unique<Scope>());
        o = buildObject(object, nullptr, *scopes_.back(), origin, "");
        readAllFields();
    });
    return o;
}

// Builds one object with everything below it and returns it, already attached to its parent or to
// the root list. The order is: create it or build its template, apply its keys, register its id,
// queue its components, then go through its children.
SceneObject* SceneBuilder::buildObject(const json& data, SceneObject* parent, Scope& scope, const std::string& file,
                                       const std::string& parentPath) {
    if (!data.is_object()) failAt(file, parentPath, "expected an object description, got " + data.dump());
    // A name of the wrong type is treated as missing at this point, because the path is needed for
    // messages before the keys are checked.
    std::string name = data.contains("name") && data["name"].is_string() ? data["name"].get<std::string>() : "";
    std::string path = joinPath(parentPath, name.empty() ? "?" : name);
    if (depth_ >= kMaxDepth)
        failAt(file, path, "objects and templates nest more than " + std::to_string(kMaxDepth) +
                               " deep (a template that places itself?)");
    // Gives the level back on every way out, including a throw. An instance takes one level and
    // the root of its template another.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    } guard(depth_);

    SceneObject* o = nullptr;
    Scope* ownScope = nullptr;
    if (auto t = data.find("template"); t != data.end()) {
        // An instance of a template: its objects answer references of its own file;
        // the scene reaches into it through the instance's id and a child path.
        if (!t->is_string()) failAt(file, path, "'template' must name a template file");
        std::shared_ptr<CachedDocument> doc;
        try {
            doc = document(t->get<std::string>());
        } catch (const LoadError& e) {
            failAt(file, path, std::string("template: ") + e.what());
        }
        auto root = doc->doc.find("object");
        if (root == doc->doc.end()) throw LoadError(doc->file + ": a template file holds exactly one key, \"object\"");
        // The template's objects register in this new scope, while the instance itself registers
        // in the outer one further down.
        scopes_.push_back(std::make_unique<Scope>());
        ownScope = scopes_.back().get();
        // The inner call attaches the object to the parent or the root list, so this branch must
        // not attach it again.
        o = buildObject(*root, parent, *ownScope, doc->file, parentPath);
        if (name.empty()) path = joinPath(parentPath, std::string(o->name()));
        // Runs after the template's own keys, so the instance wins: a template position of [0, 0,
        // 0] with an instance position of [5, 0, 0] ends at 5. Keys the instance leaves out keep
        // the template's values.
        applyObjectKeys(*o, data, file, path, true);
        if (auto set = data.find("set"); set != data.end()) setComponentFields(*o, *set, scope, file, path);
    } else {
        if (name.empty()) failAt(file, path, "every object needs a \"name\"");
        o = A::newObject();
        // Owned from the start (by its parent or the root list), so a fault anywhere
        // below still deletes it.
        if (parent) {
            A::parent(*o) = parent;
            A::children(*parent).push_back(o);
        } else {
            roots_.push_back(o);
        }
        applyObjectKeys(*o, data, file, path, false);
    }

    // The name is read from the object, not from the data, so an instance without a name of its
    // own registers under the template's name.
    std::string id = data.contains("id") && data["id"].is_string() ? data["id"].get<std::string>() : std::string(o->name());
    // Two objects called "wheel" without ids are allowed: the first is stored, the second turns
    // the entry to null, and only a reference to "wheel" then fails. An explicit id that is
    // already taken stops the load at once.
    if (data.contains("id") || !scope.ids.contains(id)) {
        if (data.contains("id") && scope.ids.contains(id)) failAt(file, path, "duplicate id '" + id + "'");
        scope.ids[id] = o;
    } else {
        scope.ids[id] = nullptr;  // the same name twice: only an explicit id can tell them apart
    }

    // Comes after 'set' on purpose of order: 'set' on an instance reaches the components of the
    // template, not those added here.
    if (auto comps = data.find("components"); comps != data.end()) addComponents(*o, *comps, scope, file, path);
    if (auto kids = data.find("children"); kids != data.end()) {
        if (!kids->is_array()) failAt(file, path, "'children' must be a list");
        for (const json& c : *kids) buildObject(c, o, scope, file, path);
    }
    return o;
}

void SceneBuilder::applyObjectKeys(SceneObject& o, const json& data, const std::string& file, const std::string& path,
                                   bool isInstance) {
    static const char* const kKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                        "scale", "components", "children", "template", "set"};
    // Unknown keys fail, so a misspelt key is reported instead of leaving a default in place.
    for (auto& [key, value] : data.items()) {
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            failAt(file, path, "unknown key '" + key +
                                   "' (known: id, name, tag, layer, active, position, rotation, scale, components, "
                                   "children, template, set)");
        if (!isInstance && key == "set") failAt(file, path, "'set' is for template instances");
    }
    EngineState& s = state();
    if (auto v = data.find("name"); v != data.end()) {
        if (!v->is_string()) failAt(file, path, "'name' must be a string");
        o.setName(v->get<std::string>());
    }
    if (auto v = data.find("tag"); v != data.end()) {
        if (!v->is_string()) failAt(file, path, "'tag' must be a string");
        std::string tag = v->get<std::string>();
        // With no tag list in the project settings every tag is accepted. "Untagged" passes even
        // when a list exists.
        if (!s.tags.empty() && tag != "Untagged" && std::find(s.tags.begin(), s.tags.end(), tag) == s.tags.end())
            failAt(file, path, "'tag': unknown tag '" + tag + "' (add it to project.json)");
        o.setTag(tag);
    }
    if (auto v = data.find("layer"); v != data.end()) {
        long long layer = -1;
        // Each accepted form ends in one number for the range check below. Anything unusable stays
        // or becomes -1: 40 as an unsigned number, an unknown layer name, or a fraction such as
        // 2.5, which matches no branch.
        if (v->is_number_unsigned()) layer = v->get<unsigned long long>() > 31 ? -1 : v->get<long long>();
        else if (v->is_number_integer()) layer = v->get<long long>();
        else if (v->is_string()) layer = layerFromName(v->get<std::string>());
        if (layer < 0 || layer > 31) failAt(file, path, "'layer': unknown layer " + v->dump());
        o.setLayer(static_cast<int>(layer));
    }
    if (auto v = data.find("active"); v != data.end()) {
        if (!v->is_boolean()) failAt(file, path, "'active' must be true or false");
        // Only the flag is set, since a staged object must not start running; activation follows
        // when the tree is made live.
        A::activeSelf(o) = v->get<bool>();
    }
    Transform& t = o.transform();
    if (auto v = data.find("position"); v != data.end()) t.setLocalPosition(readVec3(*v, file, path, "position"));
    if (auto v = data.find("rotation"); v != data.end())
        t.setLocalRotation(Quat::euler(readVec3(*v, file, path, "rotation")));
    if (auto v = data.find("scale"); v != data.end()) {
        Vec3 scale = readVec3(*v, file, path, "scale");
        // A zero scale collapses the object (and its colliders) to nothing; a negative one
        // turns its faces inside out. Copies keep what the live object has.
        if (!copying_ && !(scale.x > 0 && scale.y > 0 && scale.z > 0))
            failAt(file, path, "'scale': every component must be above 0, got " + v->dump());
        t.setLocalScale(scale);
    }
}

// Creates and attaches each component at once but leaves its fields for readAllFields. Attaching
// now lets a later 'set' find the component, and waiting with the fields lets them refer to
// objects that do not exist yet.
void SceneBuilder::addComponents(SceneObject& o, const json& list, Scope& scope, const std::string& file,
                                 const std::string& path) {
    if (!list.is_array()) failAt(file, path, "'components' must be a list");
    for (const json& c : list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            failAt(file, path, "every component needs a \"type\", got " + c.dump());
        std::string typeName = c["type"].get<std::string>();
        const ComponentType* type = findComponentType(typeName);
        if (!type || !type->create) failAt(file, path, "unknown component type '" + typeName + "'");
        Component* comp = detail::attachComponent(o, type->create(), *type);
        if (auto e = c.find("enabled"); e != c.end()) {
            if (!e->is_boolean()) failAt(file, path, "component " + typeName + ": 'enabled' must be true or false");
            A::enabled(*comp) = e->get<bool>();
        }
        // The address of c is stored, so the list has to be part of a kept document or of the
        // caller's copy data, never a temporary.
        pending_.push_back({comp, &c, file, path, &scope});
    }
}

void SceneBuilder::setComponentFields(SceneObject& o, const json& set, Scope& scope, const std::string& file,
                                      const std::string& path) {
    // {"TypeName": {"field": value}}: values for components the object already has.
    if (!set.is_object()) failAt(file, path, "'set' must map component types to field values");
    for (auto& [typeName, fields] : set.items()) {
        // The loop does not stop at a match, so with several components of the same type the last
        // one receives the values.
        Component* target = nullptr;
        for (Component* c : o.components())
            if (c->type().name == typeName) target = c;
        if (!target) failAt(file, path, "'set': the object has no component " + typeName);
        if (!fields.is_object()) failAt(file, path, "'set': " + typeName + " needs an object of field values");
        // Queued behind the values of the template, which is what makes these win: a template mass
        // of 10 is read first, then a 'set' mass of 12 replaces it.
        pending_.push_back({target, &fields, file, path, &scope});
    }
}

// Changes an object that is already built, found by id or by id and child path. Messages use the
// target text as the object path, so a new child appears as "target/child".
void SceneBuilder::applyPatch(const json& patch, Scope& scope, const std::string& file) {
    if (!patch.is_object() || !patch.contains("target") || !patch["target"].is_string())
        throw LoadError(file + ": every patch needs a \"target\" id, got " + patch.dump());
    std::string target = patch["target"].get<std::string>();
    SceneObject* o = resolve(scope, target);
    if (!o) throw LoadError(file + ": patch: unknown target '" + target + "'");
    const std::string& path = target;
    // Keys arrive in alphabetical order, whatever order the file has. "components" therefore runs
    // before "set", and a patch can add a component and set its fields in one go.
    for (auto& [key, value] : patch.items()) {
        if (key == "target") continue;
        if (key == "set") {
            setComponentFields(*o, value, scope, file, path);
        } else if (key == "components") {
            addComponents(*o, value, scope, file, path);
        } else if (key == "children") {
            if (!value.is_array()) failAt(file, path, "'children' must be a list");
            for (const json& c : value) buildObject(c, o, scope, file, path);
        } else if (key == "active" || key == "position" || key == "rotation" || key == "scale" || key == "name" ||
                   key == "tag" || key == "layer") {
            // The one-key object is a temporary. That works because applyObjectKeys reads it
            // immediately and queues nothing that points into it.
            applyObjectKeys(*o, json{{key, value}}, file, path, false);
        } else {
            failAt(file, path, "patch: unknown key '" + key + "'");
        }
    }
}

// Takes "id" or "id/child/path": for "car/wheels/left" the scope gives "car" and findChild gets
// "wheels/left". Returns null for an unknown id and for a name made ambiguous, and leaves the
// message to the caller.
SceneObject* SceneBuilder::resolve(Scope& scope, const std::string& idPath) const {
    size_t slash = idPath.find('/');
    std::string id = idPath.substr(0, slash);
    auto it = scope.ids.find(id);
    if (it == scope.ids.end() || !it->second) return nullptr;
    if (slash == std::string::npos) return it->second;
    return it->second->findChild(std::string_view(idPath).substr(slash + 1));
}

// Fills the fields of all queued components, in the order they were queued. It must run after the
// last object is built and patched. Fields that the data does not mention keep the value the
// component was created with.
void SceneBuilder::readAllFields() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        PendingFields& p = pending_[i];
        Reader reader(*this, p.scope, p.file, p.objectPath, p.component->type().name);
        FieldIndex index;
        p.component->describe(index);
        for (auto& [key, value] : p.data->items()) {
            // A component description holds these two next to its fields, and addComponents has
            // already used them.
            if (key == "type" || key == "enabled") continue;
            const FieldIndex::Entry* e = index.find(key);
            if (!e) reader.fail("unknown field '" + key + "' (fields: " + index.names() + ")");
            reader.pushPath(key);
            detail::readSlot(e->slot, value, reader);
            reader.popPath();
        }
    }
    // The entries point into JSON and scopes, so none are kept once they have been read.
    pending_.clear();
}

// ---- Writing trees for copies -----------------------------------------------

namespace {

// Decides how references are written for a copy. The whole tree is numbered in the constructor,
// before any field is written, so a reference to an object further down already has its id.
class TreeWriter : public FieldWriter {
public:
    explicit TreeWriter(const SceneObject& root) { number(root); }
    void writeObject(json& v, const SceneObject* target) override {
        if (!target) {
            v = nullptr;
            return;
        }
        auto it = ids_.find(target);
        if (it != ids_.end())
            v = json{{"ref", it->second}};
        else
            v = json{{"handle", {target->handleIndex(), target->handleGeneration()}}};
    }
    const std::string& idOf(const SceneObject& o) const { return ids_.at(&o); }

private:
    void number(const SceneObject& o) {
        // The right side is evaluated before the new entry exists, so the root gets "#0". Numbers
        // go depth first: a first child is "#1", its own child "#2", the root's second child "#3".
        // Explicit ids keep objects with equal names apart in the copy.
        ids_[&o] = "#" + std::to_string(ids_.size());
        for (const SceneObject* c : o.children()) number(*c);
    }
    std::unordered_map<const SceneObject*, std::string> ids_;
};

// The writing counterpart of FieldIndex: describe() visits each field, and its value goes into the
// component's JSON under the field's name.
struct WriteFields : Fields {
    json& out;
    FieldWriter& writer;
    WriteFields(json& o, FieldWriter& w) : out(o), writer(w) {}
    void visit(const char* name, const FieldSlot& slot) override { slot.write(out[name], slot.member, writer); }
};

// Writes one object and, recursively, its children with the keys buildObject reads. Pose and scale
// are the local ones, so the children keep their places relative to the copied root. Objects that
// came from templates are written out in full, without a "template" key.
json writeNode(const SceneObject& o, TreeWriter& w) {
    const Transform& t = o.transform();
    Vec3 p = t.localPosition(), e = t.localRotation().eulerAngles(), s = t.localScale();
    json node = {{"id", w.idOf(o)},
                 {"name", o.name()},
                 {"tag", o.tag()},
                 {"layer", o.layer()},
                 {"active", o.activeSelf()},
                 {"position", {p.x, p.y, p.z}},
                 {"rotation", {e.x, e.y, e.z}},
                 {"scale", {s.x, s.y, s.z}}};
    json comps = json::array();
    for (Component* c : o.components()) {
        json cj = {{"type", c->type().name}, {"enabled", c->enabled()}};
        WriteFields f(cj, w);
        c->describe(f);
        comps.push_back(std::move(cj));
    }
    node["components"] = std::move(comps);
    json kids = json::array();
    for (const SceneObject* c : o.children()) kids.push_back(writeNode(*c, w));
    node["children"] = std::move(kids);
    return node;
}

}  // namespace

json writeObjectTree(const SceneObject& root) {
    TreeWriter w(root);
    return writeNode(root, w);
}

}  // namespace engine
