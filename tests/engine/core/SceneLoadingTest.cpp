// Scenes and records from data files, and what a faulty file does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/TestComponents.h"
#include "platform/random.h"

using namespace engine;
using namespace enginetest;

namespace {

// Adds the engine fixture to gtest's Test. Tests here load scenes through its engine member, by
// index or by file, and then look at the resulting world.
class SceneLoading : public ::testing::Test, public EngineFixture {};

// A nested value without a base class: describe alone lets it be read as an element of the keys
// list in TestSettings.
struct Curve {
    double time = 0, value = 0;
    void describe(Fields& f) {
        f("time", time);
        f("value", value);
    }
};

// A record read by resource path. describe ties each member to its name in the data, and a fault
// is reported under that name, as in "field 'speed'".
struct TestSettings : Record {
    double speed = 0;
    std::string name;
    std::vector<Curve> keys;
    void describe(Fields& f) override {
        f("speed", speed);
        f("name", name);
        f("keys", keys);
    }
};

}  // namespace

TEST_F(SceneLoading, ASceneBuildsItsObjectsFieldsAndReferences) {
    std::vector<int> loaded;
    // Subscribed before the load, since the event is raised while the scene loads and would
    // otherwise be missed.
    Scenes::loaded().subscribe([&](int i) { loaded.push_back(i); });
    ASSERT_TRUE(engine.loadScene(0));
    EXPECT_EQ(loaded, std::vector<int>{0});
    EXPECT_EQ(Scenes::activeIndex(), 0);

    SceneObject* player = find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->transform().position(), Vec3(1, 2, 3));
    auto* rec = player->getComponent<Recorder>();
    EXPECT_EQ(rec->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(player->findChild("Hidden")->activeSelf());

    SceneObject* watcher = find("Watcher");
    EXPECT_EQ(watcher->layer(), 8);
    auto* w = watcher->getComponent<Recorder>();
    EXPECT_EQ(w->buddy.get(), player);
    // A component reference resolves to the very recorder on the player, not just to the object
    // that carries it.
    EXPECT_EQ(w->buddyRecorder.get(), rec);
    EXPECT_NE(std::find(journal().begin(), journal().end(), "player:create"), journal().end());
    // The hidden child was built and can be found by name, but being inactive it has no create
    // entry in the journal.
    EXPECT_EQ(std::find(journal().begin(), journal().end(), "hidden:create"), journal().end());
}

TEST_F(SceneLoading, ASceneCanBuildOnAnotherAndPatchIt) {
    ASSERT_TRUE(engine.loadScene(1));
    SceneObject* level = find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getComponent<Recorder>()->label, "patched");
    EXPECT_FALSE(level->findChild("Finish")->activeSelf());
    SceneObject* car = find("Car");
    ASSERT_NE(car, nullptr) << "a template placed in a scene keeps the template's name";
    EXPECT_EQ(car->getComponent<Recorder>()->label, "car in two");
    EXPECT_EQ(car->transform().position(), Vec3(0, 0, 5));
    SceneObject* wheel = car->findChild("Body/Wheel");
    // Extra stands outside the car, yet its reference reaches a part deep within the placed
    // template.
    EXPECT_EQ(find("Extra")->getComponent<Recorder>()->buddy.get(), wheel);
    // The wheel's own reference was written in the template and must lead to this placed car.
    EXPECT_EQ(wheel->getComponent<Recorder>()->buddy.get(), car) << "references inside the template stay inside";
}

TEST_F(SceneLoading, AFaultySceneLeavesThePreviousOneRunningAndSaysWhy) {
    ASSERT_TRUE(engine.loadScene(0));
    size_t objectCount = 0;
    // Despite the name this counts components, leaving out null entries. The list must have
    // exactly this size again after the failed load.
    for (Component* c : allComponents()) objectCount += c != nullptr;
    // Started after the good load, so that only the faulty scene's output is counted.
    LogCapture log;
    EXPECT_FALSE(engine.loadScene(2));
    EXPECT_NE(find("Player"), nullptr);
    EXPECT_EQ(find("Fine"), nullptr) << "nothing of the faulty scene stays";
    EXPECT_EQ(allComponents().size(), objectCount);
    EXPECT_EQ(Scenes::activeIndex(), 0);
    // One fault gives exactly one line, which has to carry file, object path, component, field and
    // reason together. The ASSERT also protects the access to the first line below.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    for (const char* part : {"broken.json", "Bad/Inner", "Recorder", "label", "expected a string"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " missing in: " << line;
}

TEST_F(SceneLoading, LoaderErrorsNameFileObjectAndField) {
    struct Case {
        const char* content;
        std::vector<const char*> expected;
    };
    // Each text holds one fault, paired with the parts its message must contain. Nested objects
    // are named by path, as in 'A/B', and list elements count from 0, so "two" in [1, "two"] is
    // 'numbers[1]'. For the misspelt 'lable' the message must also mention the real field, label.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", {"object 'A'", "unknown component type 'Nope'"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "lable": "x"}]}]})",
         {"object 'A'", "Recorder", "unknown field 'lable'", "label"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "numbers": [1, "two"]}]}]}]})",
         {"object 'A/B'", "field 'numbers[1]'", "expected a whole number"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "buddy": {"ref": "ghost"}}]}]})",
         {"object 'A'", "field 'buddy'", "unknown object 'ghost'"}},
        {R"({"objects": [{"name": "A", "tag": "Enemyy"}]})", {"object 'A'", "unknown tag 'Enemyy'"}},
        {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"object 'A'", "unknown key 'positon'"}},
        {R"({"objects": [{"name": "A", "position": [0, 0]}]})", {"object 'A'", "'position'", "3 numbers"}},
        {R"({"objects": [{"name": "A"}], )", {"not valid JSON"}},
        {R"({"objects": [{"template": "templates/missing"}]})", {"templates/missing", "cannot be read"}},
    };
    // Gives the temporary folder the layout of a content folder, with project.json beside scenes.
    // Overwriting lets the test run even when an earlier, interrupted run left its files behind.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "highway-loader-test";
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::copy_file(std::string(HIGHWAY_TEST_CONTENT_DIR) + "/project.json", dir / "project.json",
                               std::filesystem::copy_options::overwrite_existing);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "case" + std::to_string(i);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // completely written before the second loop loads it.
        std::ofstream(dir / "scenes" / (name + ".json")) << cases[i].content;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "case" + std::to_string(i);
        LogCapture log;
        // Content paths are relative to the content folder; reach the temp folder from there.
        std::string rel = std::filesystem::relative(dir / "scenes" / name, HIGHWAY_TEST_CONTENT_DIR).string();
        EXPECT_FALSE(engine.loadSceneFile(rel)) << cases[i].content;
        ASSERT_EQ(log.lines().size(), 1u) << cases[i].content;
        const std::string& line = log.lines()[0];
        // The path was passed without an extension, but the message must name the actual file,
        // such as case0.json.
        EXPECT_NE(line.find(name + ".json"), std::string::npos) << line;
        for (const char* part : cases[i].expected) EXPECT_NE(line.find(part), std::string::npos) << part << " missing in: " << line;
    }
    // No scene was loaded successfully in this test, so anything found here would be left over
    // from one of the failed loads.
    EXPECT_TRUE(allComponents().empty()) << "no half-built objects";
    std::filesystem::remove_all(dir);
}

TEST_F(SceneLoading, BackgroundLoadsReportProgressAndSwitchAtTheEnd) {
    ASSERT_TRUE(engine.loadScene(0));
    SceneObject& keeper = createObject("Keeper");
    keepAcrossLoads(keeper);
    // A reference to the load's own state, which the engine updates as frames run. The checks
    // below read it again and do not ask for a new one.
    const SceneLoad& load = Scenes::loadInBackground(1);
    EXPECT_EQ(load.progress, 0.0);
    // Nothing advances until a frame runs. One frame must make some progress without finishing, or
    // there would be no moment at which both scenes can be told apart.
    engine.runFrame();
    EXPECT_GT(load.progress, 0.0);
    EXPECT_FALSE(load.done);
    EXPECT_NE(find("Player"), nullptr) << "the old scene runs while the new one loads";
    // The limit makes a load that never finishes fail the next check and not hang the test.
    for (int i = 0; i < 3 && !load.done; ++i) engine.runFrame();
    EXPECT_TRUE(load.done);
    EXPECT_FALSE(load.failed);
    EXPECT_EQ(load.progress, 1.0);
    EXPECT_EQ(Scenes::activeIndex(), 1);
    EXPECT_EQ(find("Player"), nullptr);
    EXPECT_NE(find("Level"), nullptr);
    EXPECT_NE(find("Keeper"), nullptr) << "kept across loads";
}

TEST_F(SceneLoading, ASeededBackgroundLoadStartsItsSceneAsAnEnginesFirstScene) {
    ASSERT_TRUE(engine.loadScene(0));
    EXPECT_EQ(Scenes::startSeed(), engine.config().seed) << "an engine's first scene starts from its seed";
    // Moves the clock and the random source away from their starting values, so that the checks
    // after the switch can tell a restart from a value that was never changed.
    engine.runFrames(30);
    Random::value();  // the old scene has drawn from the random source
    SceneObject& keeper = createObject("Keeper");
    keepAcrossLoads(keeper);
    destroy(&keeper, 1.0);  // a wait on game time that goes on across the switch
    const SceneLoad& load = Scenes::loadInBackground(1, 42);
    // Counted because the keeper's one-second wait is already running while the scene loads.
    int frames = 0;
    for (; frames < 5 && !load.done; ++frames) engine.runFrame();
    ASSERT_TRUE(load.done);
    EXPECT_EQ(Scenes::startSeed(), 42u);
    // The clock itself restarts, not only the time since the level was loaded.
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::timeSinceLevelLoad(), 0.0);
    // Takes the first number after the switch, then seeds by hand and draws again. The two match
    // only if nothing was drawn between the load's seeding and this line.
    const double drawn = Random::value();
    Random::seed(42);
    EXPECT_EQ(Random::value(), drawn) << "the random source restarted from the seed";

    // The keeper's wait had 1 s less the frames since it began left; it ends on time.
    const int left = 60 - frames;
    // One second is 60 frames. Had the load taken 3 frames, 57 would be left: after 55 more the
    // keeper must still be there, and after another 4 it must be gone. The margin of two frames on
    // either side allows for rounding, while a wait upset by the clock's return to 0 would miss
    // it.
    engine.runFrames(left - 2);
    EXPECT_NE(find("Keeper"), nullptr);
    engine.runFrames(4);
    EXPECT_EQ(find("Keeper"), nullptr);

    // A load without a seed goes on with the random source as it is, and names none.
    Scenes::load(0);
    engine.runFrame();
    EXPECT_EQ(Scenes::activeIndex(), 0);
    // startSeed held 42 after the seeded load. After this one it is empty, which tells an unseeded
    // start from one with a known seed.
    EXPECT_FALSE(Scenes::startSeed());
}

TEST_F(SceneLoading, SceneLoadRequestedDuringAFrameHappensAtItsEnd) {
    ASSERT_TRUE(engine.loadScene(0));
    Scenes::load(1);
    // load only notes the request. The old scene stays complete until the frame has run, so code
    // in that frame can go on using its objects.
    EXPECT_NE(find("Player"), nullptr);
    engine.runFrame();
    EXPECT_EQ(find("Player"), nullptr);
    EXPECT_EQ(Scenes::activeIndex(), 1);
}

TEST_F(SceneLoading, RecordsLoadOnceByResourcePath) {
    const TestSettings* s = loadRecord<TestSettings>("Test/Settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speed, 12.5);
    EXPECT_EQ(s->name, "fast");
    ASSERT_EQ(s->keys.size(), 2u);
    EXPECT_EQ(s->keys[1].value, 3.0);
    // The same pointer as before: a second request returns the record already loaded and does not
    // read a new one.
    EXPECT_EQ(loadRecord<TestSettings>("Test/Settings"), s);

    LogCapture log;
    // A fault in one field gives no record at all, not one that is partly filled. A missing file,
    // tried last, gives null as well.
    EXPECT_EQ(loadRecord<TestSettings>("Test/Faulty"), nullptr);
    EXPECT_TRUE(log.contains("Faulty.json")) << log.lines().front();
    EXPECT_TRUE(log.contains("field 'speed'"));
    EXPECT_EQ(loadRecord<TestSettings>("Test/Missing"), nullptr);
}
