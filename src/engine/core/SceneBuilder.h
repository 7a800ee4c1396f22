#pragma once
// Builds object trees from scene and template data, staged (not yet live).
// Any fault stops the build with a message naming the file, the object path and
// the field, and the builder deletes everything it made: nothing half-built stays.

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineState.h"

namespace engine {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneBuilder {
public:
    SceneBuilder();
    ~SceneBuilder();  // deletes staged objects unless release() took them

    /// Builds every root of a scene file (content path, "scenes/level1"), with its base scenes.
    void buildScene(const std::string& contentPath);
    /// Builds one copy of a template file; the root keeps the template's name.
    SceneObject* buildTemplate(const std::string& contentPath);
    /// Builds a copy from an object tree written by writeObjectTree (live references kept).
    SceneObject* buildFromData(const nlohmann::json& object, const std::string& origin);

    /// Hands the staged roots over; the builder forgets them.
    std::vector<SceneObject*> release();

private:
    struct Scope;
    struct PendingFields {
        Component* component;
        const nlohmann::json* data;
        std::string file;
        std::string objectPath;
        Scope* scope;
    };
    class Reader;

    void buildDocument(const std::shared_ptr<CachedDocument>& doc, Scope& scope, int depth);
    SceneObject* buildObject(const nlohmann::json& data, SceneObject* parent, Scope& scope, const std::string& file,
                             const std::string& parentPath);
    void applyObjectKeys(SceneObject& o, const nlohmann::json& data, const std::string& file, const std::string& path,
                         bool isInstance);
    void addComponents(SceneObject& o, const nlohmann::json& list, Scope& scope, const std::string& file,
                       const std::string& path);
    void setComponentFields(SceneObject& o, const nlohmann::json& set, Scope& scope, const std::string& file,
                            const std::string& path);
    void applyPatch(const nlohmann::json& patch, Scope& scope, const std::string& file);
    SceneObject* resolve(Scope& scope, const std::string& idPath) const;
    void readAllFields();
    std::shared_ptr<CachedDocument> document(const std::string& contentPath);
    template <class Build>
    void guarded(const std::string& file, Build&& build);

    std::vector<SceneObject*> roots_;
    std::vector<PendingFields> pending_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::shared_ptr<CachedDocument>> keepAlive_;
    bool copying_ = false;  // building from writeObjectTree data: live handles allowed, values kept as they are
    int depth_ = 0;         // objects and template instances being built, nested
};

/// Joins field path parts for error messages: "keys", "[2]", ".value" -> "keys[2].value".
std::string fieldPath(const std::vector<std::string>& parts);

/// A field reader of data files: keeps the path of the field being read, checks template
/// paths, and fails with a message that names the place (`where()`) and the field.
class DataFieldReader : public FieldReader {
public:
    [[noreturn]] void fail(std::string_view message) override;
    void checkTemplate(const std::string& path) override;
    void pushPath(std::string_view e) override { path_.emplace_back(e); }
    void popPath() override { path_.pop_back(); }

protected:
    /// The file and object the fields belong to, and what joins it to ", field '...'".
    virtual std::string where() const = 0;
    virtual const char* fieldJoin() const { return ", "; }

private:
    std::vector<std::string> path_;
};

/// Fills `record` from the data of a record file named `file`; throws LoadError naming the
/// file and field on any fault.
void readRecordData(const nlohmann::json& doc, const std::string& file, Record& record);

/// Writes an object tree as data that buildFromData copies: references inside the tree
/// point at the copy, references outside it keep pointing at the original targets.
nlohmann::json writeObjectTree(const SceneObject& root);

}  // namespace engine
