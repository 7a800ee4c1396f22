// Broken content files, one per kind of fault the loaders have met (many found by the fuzz
// targets in tests/fuzz): each must end its load with one message that names the file, the
// place in it and the field, leave nothing half-built, and never take the process down.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/TestComponents.h"
#include "platform/rendering.h"

using namespace engine;
using namespace enginetest;
namespace fs = std::filesystem;

namespace {

/// A folder of content files under the temp folder, reached from the fixture content folder
/// by relative content paths (the loader takes paths relative to the content folder).
class ContentFolder {
public:
    // Clears what a run that broke off may have left under the same name, so a test sees only the
    // files it writes itself. Each test uses a folder name of its own, since two with the same
    // name would delete each other's files.
    explicit ContentFolder(const std::string& name) : dir_(fs::temp_directory_path() / name) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ContentFolder() {
        std::error_code ec;
        // The overload with an error code does not throw. An exception leaving a destructor would
        // end the whole test process.
        fs::remove_all(dir_, ec);
    }
    // A copy would share the folder, and whichever was destroyed first would delete it under the
    // other.
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    /// Writes `text` to <folder>/<name> and returns its content path.
    std::string write(const std::string& name, const std::string& text) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its path is returned. Binary mode keeps the bytes of the broken
        // assets as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return contentPath(name);
    }
    // Only works out the path, so the file need not exist yet; the template that places itself
    // needs its own path before it is written.
    std::string contentPath(const std::string& name) const {
        return fs::relative(dir_ / name, HIGHWAY_TEST_CONTENT_DIR).string();
    }
    std::string absolute(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

class ContentFaults : public ::testing::Test, public EngineFixture {};

// One broken file and what its message must say. `family` only labels a failure in the test
// output; `content` is a std::string because some rows are joined with paths at run time; each
// text in `expected` must occur in the message, in no set order.
struct Fault {
    const char* family;
    std::string content;
    std::vector<const char*> expected;
};

}  // namespace

TEST_F(ContentFaults, EverySceneFaultFailsTheLoadWithOneMessageNamingFileObjectAndField) {
    ContentFolder folder("highway-content-faults");
    // A model, a sound and a font that are not what their names say, and a template that
    // places itself.
    folder.write("broken.glb", std::string("glTF\x02\x00\x00\x00\x40\x00\x00\x00garbage", 19));
    folder.write("broken.ttf", "not a font");
    // The length is given because the text holds zero bytes: without it the string would stop
    // after "RIFF\x10", 5 bytes in place of 16. The file ends right after the "fmt " tag, with
    // neither a chunk length nor a body.
    folder.write("broken.wav", std::string("RIFF\x10\x00\x00\x00WAVEfmt ", 16));
    const std::string loop = folder.contentPath("loop.json");
    // The child's template is this very file, so expanding it has no natural end; the row that
    // uses it expects the load to stop at a nesting limit.
    folder.write("loop.json", R"({"object": {"name": "Loop", "children": [{"template": ")" + loop + R"("}]}})");
    const std::string glb = folder.absolute("broken.glb"), wav = folder.absolute("broken.wav"),
                      ttf = folder.absolute("broken.ttf");

    // Each row breaks one thing and leaves the rest valid, so a single message is due. The numbers
    // sit past particular limits: 1e309 is above the largest double (about 1.8e308), 3000000000
    // above the largest signed 32-bit integer (2147483647), and 4294967296 is 2^32, which would
    // turn into 0, a plausible layer, if cut to 32 bits. The first row fails as JSON, so its
    // message gives a path such as objects[0] where the others name the object.
    const Fault faults[] = {
        {"a number beyond the double range",
         R"({"objects": [{"name": "A", "components": [{"type": "PhysicsBody", "mass": 1e309}]}]})",
         {"not valid JSON", "objects[0].components[0].mass", "1e309"}},
        {"a whole number too large for its field",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, 3000000000]}]}]})",
         {"object 'A'", "field 'numbers[1]'", "out of range"}},
        {"a fraction beyond every whole number",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1e300]}]}]})",
         {"object 'A'", "field 'numbers[0]'", "expected a whole number"}},
        {"a live handle written in a file",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "buddy": {"handle": [1, 1]}}]}]})",
         {"object 'A'", "field 'buddy'", "live handles are for copies only"}},
        {"a reference naming its component with a number",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "buddyRecorder": {"ref": "A", "component": 5}}]}]})",
         {"object 'A'", "field 'buddyRecorder'", "must name a component type"}},
        {"a negative mass",
         R"({"objects": [{"name": "Car", "children": [{"name": "Body", "components": [{"type": "PhysicsBody", "mass": -950}]}]}]})",
         {"object 'Car/Body'", "PhysicsBody", "field 'mass'", "above 0"}},
        {"a negative size",
         R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, -2, 1]}]}]})",
         {"object 'Box'", "BoxCollider", "field 'size'", "at least 0"}},
        {"a wheel without a radius",
         R"({"objects": [{"name": "Wheel", "components": [{"type": "Wheel", "radius": 0}]}]})",
         {"object 'Wheel'", "field 'radius'", "above 0"}},
        {"a zero scale", R"({"objects": [{"name": "Flat", "scale": [1, 0, 1]}]})", {"object 'Flat'", "'scale'", "above 0"}},
        {"a layer number beyond every layer", R"({"objects": [{"name": "A", "layer": 4294967296}]})",
         {"object 'A'", "'layer'", "unknown layer"}},
        {"a template that places itself", R"({"objects": [{"name": "Track", "children": [{"template": ")" + loop + R"("}]}]})",
         {"loop.json", "object 'Track/Loop/Loop", "nest more than"}},
        {"a model that is not a model",
         R"({"objects": [{"name": "Road", "components": [{"type": "MeshFilter", "mesh": ")" + glb + R"("}]}]})",
         {"object 'Road'", "MeshFilter", "field 'mesh'", "broken.glb"}},
        {"a sound that is not a sound",
         R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": ")" + wav + R"("}]}]})",
         {"object 'Horn'", "AudioSource", "field 'clip'", "broken.wav", "no format chunk"}},
        {"a font that is not a font",
         R"({"objects": [{"name": "Label", "components": [{"type": "Text", "font": ")" + ttf + R"("}]}]})",
         {"object 'Label'", "Text", "field 'font'", "broken.ttf", "not a font"}},
    };
    for (size_t i = 0; i < std::size(faults); ++i) {
        const Fault& fault = faults[i];
        SCOPED_TRACE(fault.family);
        // The index gives every row a file name of its own, so a message that names the file of an
        // earlier row does not pass.
        std::string name = "fault" + std::to_string(i) + ".json";
        std::string path = folder.write(name, fault.content);
        // Made anew for each row, so the count below covers this load alone.
        LogCapture log;
        EXPECT_FALSE(engine.loadSceneFile(path));
        // Must stop the test on failure: the next line reads lines()[0], which does not exist if
        // nothing was logged.
        ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        const std::string& line = log.lines()[0];
        EXPECT_NE(line.find(name), std::string::npos) << "the scene file is named: " << line;
        for (const char* part : fault.expected) EXPECT_NE(line.find(part), std::string::npos) << part << " missing in: " << line;
        // No scene has been loaded in this test, so any component found here was left by a failed
        // load.
        EXPECT_TRUE(allComponents().empty()) << "no half-built objects";
    }
}

TEST_F(ContentFaults, AFaultyTemplateCopiedDuringPlayReturnsNothingAndSaysWhere) {
    ContentFolder folder("highway-content-faults-copy");
    std::string path = folder.write("car.json", R"({"object": {"name": "Car", "children": [
        {"name": "Wheel", "components": [{"type": "Wheel", "radius": -0.3}]}]}})");
    // A sound scene runs first, so the copy fails during play; its components are counted to
    // compare with afterwards.
    ASSERT_TRUE(engine.loadScene(0));
    size_t before = allComponents().size();
    LogCapture log;
    // The fault sits in a child, so the parent Car may already be under way when it is met; the
    // whole copy has to be given up, not just the wheel.
    EXPECT_EQ(instantiate(TemplateRef{path}), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    for (const char* part : {"car.json", "object 'Car/Wheel'", "field 'radius'"})
        EXPECT_TRUE(log.contains(part)) << part << " missing in: " << log.lines()[0];
    EXPECT_EQ(allComponents().size(), before) << "nothing of the failed copy stays";
    EXPECT_EQ(find("Car(Clone)"), nullptr);
}

TEST_F(ContentFaults, ATemplateFieldNamingAFileThatIsNoTemplateFailsAtLoad) {
    struct Catalogue : Record {
        std::vector<TemplateRef> cars;
        void describe(Fields& f) override { f("cars", cars); }
    };
    ContentFolder folder("highway-content-faults-catalogue");
    std::string scene = folder.write("scene.json", R"({"objects": [{"name": "A"}]})");
    // The null entry is accepted as an empty reference, which is why the message must name cars[1]
    // and not cars[0]. The scene file is valid in itself but holds an "objects" list where a
    // template has a single "object".
    folder.write("catalogue.json", R"({"cars": [null, ")" + scene + R"("]})");
    // Record paths start from the resources folder and leave out the extension; the message still
    // names catalogue.json.
    std::string path = fs::relative(folder.dir() / "catalogue", fs::path(HIGHWAY_TEST_CONTENT_DIR) / "resources").string();
    LogCapture log;
    EXPECT_EQ(loadRecord<Catalogue>(path), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    for (const char* part : {"catalogue.json", "field 'cars[1]'", "scene.json", "not a template"})
        EXPECT_TRUE(log.contains(part)) << part << " missing in: " << log.lines()[0];
}

TEST_F(ContentFaults, CopiesKeepLiveValuesThatAFileMayNotHold) {
    // A copy is of an object that already runs: it keeps what the object holds, and its
    // references to objects outside it are live handles.
    SceneObject& target = createObject("Target");
    SceneObject& root = createObject("Root");
    // A scene file with a zero in its scale is refused, as the table of scene faults shows; a copy
    // must take it over unchanged.
    root.transform().setLocalScale({0, 1, 1});
    auto& rec = addRecorder(root, "r");
    // The target lies outside the copied subtree, so the copy must refer to this same object and
    // not to a duplicate.
    rec.buddy = &target;
    root.addComponent<Light>()->range = -1;
    SceneObject* copy = instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().localScale(), Vec3(0, 1, 1));
    EXPECT_EQ(copy->getComponent<Recorder>()->buddy.get(), &target);
    EXPECT_EQ(copy->getComponent<Light>()->range, -1.0);
}

TEST_F(ContentFaults, RecordFaultsNameTheFileAndField) {
    struct Settings : Record {
        double speed = 0;
        int laps = 0;
        // The two fields are checked differently: `speed` carries an explicit lower limit, while
        // `laps` is held only by what an int can store, so 1e12 fails as out of range. -1e400
        // breaks the limit on `speed` too but is reported as invalid JSON, since it does not fit a
        // double.
        void describe(Fields& f) override {
            f("speed", speed, atLeast(0));
            f("laps", laps);
        }
    };
    ContentFolder folder("highway-content-faults-records");
    const Fault faults[] = {
        {"a number beyond the double range", R"({"speed": -1e400})", {"not valid JSON", "'speed'"}},
        {"a value below the field's range", R"({"speed": -3})", {"field 'speed'", "at least 0"}},
        {"a whole number too large for its field", R"({"laps": 1e12})", {"field 'laps'", "out of range"}},
    };
    for (size_t i = 0; i < std::size(faults); ++i) {
        SCOPED_TRACE(faults[i].family);
        std::string name = "record" + std::to_string(i) + ".json";
        // Written with its extension, while the path handed to loadRecord below goes without it.
        folder.write(name, faults[i].content);
        // Record paths are relative to the resources folder.
        std::string path = fs::relative(folder.dir() / ("record" + std::to_string(i)),
                                        fs::path(HIGHWAY_TEST_CONTENT_DIR) / "resources")
                               .string();
        LogCapture log;
        EXPECT_EQ(loadRecord<Settings>(path), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(name)) << log.lines()[0];
        for (const char* part : faults[i].expected) EXPECT_TRUE(log.contains(part)) << part << " missing in: " << log.lines()[0];
    }
}

// A plain TEST without the fixture, because the settings belong to an engine's start: each case
// needs an Engine built on its own content folder.
TEST(ContentFaultsAtStartUp, FaultyProjectSettingsFailEverySceneLoadNamingTheField) {
    ContentFolder folder("highway-content-faults-project");
    fs::create_directories(folder.dir() / "scenes");
    // The scene itself is valid, so a refused load can only come from project.json.
    std::ofstream(folder.dir() / "scenes" / "one.json") << R"({"objects": [{"name": "A"}]})";
    struct Case {
        const char* family;
        const char* project;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"a scene path that is not text", R"({"scenes": ["scenes/one", 7]})", {"field 'scenes[1]'", "expected a string"}},
        {"a number beyond the double range", R"({"scenes": ["scenes/one"], "gravity": 1e999})", {"not valid JSON", "'gravity'"}},
        {"a layer pair naming no layer", R"({"scenes": ["scenes/one"], "layers": ["Default"], "physicsLayerMatrix": [["Default", "Nope"]]})",
         {"field 'physicsLayerMatrix[0]'", "unknown layer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // Opening the file for writing empties it, so each case replaces the settings of the one
        // before. It is closed again before the engine below is made.
        std::ofstream(folder.dir() / "project.json") << c.project;
        EngineConfig config;
        config.contentDir = folder.dir().string();
        // Stands before the engine so that lines logged while the engine is being built are caught
        // as well.
        LogCapture log;
        Engine engine(config);
        EXPECT_FALSE(engine.loadScene(0));
        // Loading by path does not need the scene list, yet it must fail too: faulty settings
        // block every load, not only those by index.
        EXPECT_FALSE(engine.loadSceneFile("scenes/one"));
        // Asks for at least one line and not exactly one, as two loads are refused here.
        ASSERT_FALSE(log.lines().empty());
        for (const char* part : c.expected) EXPECT_TRUE(log.contains(part)) << part << " missing in: " << log.lines()[0];
        EXPECT_TRUE(log.contains("project.json"));
        EXPECT_EQ(find("A"), nullptr);
    }
    // The same folder with good settings loads.
    std::ofstream(folder.dir() / "project.json") << R"({"scenes": ["scenes/one"]})";
    EngineConfig config;
    config.contentDir = folder.dir().string();
    // The engines of the loop are gone by now, each having ended with its own pass. This load
    // shows that the folder and the scene were not what made the cases fail.
    Engine engine(config);
    EXPECT_TRUE(engine.loadScene(0));
    EXPECT_NE(find("A"), nullptr);
}
