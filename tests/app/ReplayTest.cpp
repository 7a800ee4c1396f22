// Replays: a recorded run played back gives the same run, and a replay that cannot be
// played back says why.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/BuildIdentity.h"
#include "app/HighwayProcess.h"
#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/Replay.h"
#include "app/RunSummary.h"
#include "levelplay/GhostCar.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

/// A player's fingers on the keyboard: gas from the start, a swerve left and right, nitrous
/// into the traffic, and Escape on the revive offer the crash brings up.
class KeyScript : public engine::Component {
public:
    void onFrame() override {
        using engine::Key;
        using engine::ScriptedInput;
        // Counted up before use, so the first call is frame 1 and the press at 2 falls on the
        // second call.
        const int64_t f = ++frame_;
        struct Press {
            int64_t at;
            Key key;
            bool down;
        };
        // Each key that goes down comes up again, except W, which stays held to the end. A, for
        // example, is down from frame 320 until 328, eight frames. The frames fit the run of seed
        // 7: the test expects it to end lost through the Escape at 900, so moving an earlier press
        // can change whether an offer is open by then.
        static constexpr Press kPresses[] = {
            {2, Key::W, true},      {320, Key::A, true},       {328, Key::A, false},   {340, Key::D, true},
            {348, Key::D, false},   {560, Key::LeftShift, true}, {640, Key::LeftShift, false},
            {700, Key::Space, true}, {705, Key::Space, false}, {760, Key::D, true},    {766, Key::D, false},
            {900, Key::Escape, true}, {902, Key::Escape, false},
        };
        // The whole table is searched each frame, so its order does not matter and several entries
        // could share a frame.
        for (const Press& p : kPresses)
            if (p.at == f) p.down ? ScriptedInput::keyDown(p.key) : ScriptedInput::keyUp(p.key);
    }

private:
    // Counts this component's own calls, starting when the loaded scene gets its script.
    int64_t frame_ = 0;
};

// The random seed is the same for the whole test program, so it is the name that keeps the files
// of different tests apart. Give each use its own.
std::filesystem::path tempFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("highway-replay-") + name + "-" +
                                                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
}

struct Recorded {
    RunSummary summary;
    // Stays -1 until runLevel() has returned, and so cannot pass for its 0 or 1.
    int code = -1;
};

/// Level 1 for 20 game seconds, driven by the key script when `scripted`.
Recorded record(const std::string& replayPath, bool scripted, uint64_t seed) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    // Set before the run so that the replay takes it along as part of the saved game. playBack()
    // starts from 42 instead, which shows later whose saved game a summary came from.
    engine::Prefs::setInt("Currency", 1234);
    engine::EngineConfig config;
    config.seed = seed;
    config.sound = false;
    engine::Engine engine(config);
    // runLevel() loads the scene itself, so the script can only be added once that load is
    // announced. An object made before it would not belong to the level's scene.
    const auto script = engine::Scenes::loaded().subscribe([scripted](int) {
        if (scripted) engine::createObject("KeyScript").addComponent<KeyScript>();
    });
    LevelRunOptions options;
    options.level = 1;
    options.seconds = 20;
    options.seed = seed;
    // With a path set, runLevel() leaves the replay file there; the tests below read it back.
    options.recordPath = replayPath;
    Recorded out;
    out.code = runLevel(engine, options, out.summary);
    // The subscription is not tied to this engine. Left in place, it would add a KeyScript to the
    // playback as well, whose input must come from the recording alone.
    engine::Scenes::loaded().unsubscribe(script);
    return out;
}

// Plays a replay in a fresh engine with a saved game of its own. Level, duration and driver are
// not set here, since the replay brings them; only the engine's seed is copied over by hand. The
// replay is passed by pointer and has to outlive the run.
Recorded playBack(const Replay& replay) {
    registerGameComponents();
    testsupport::TempPrefs prefs;  // the player's own saved game, which watching leaves alone
    engine::Prefs::setInt("Currency", 42);
    engine::EngineConfig config;
    config.seed = replay.seed;
    config.sound = false;
    engine::Engine engine(config);
    LevelRunOptions options;
    options.replay = &replay;
    Recorded out;
    out.code = runLevel(engine, options, out.summary);
    // Opened again after the run, so that the check reads the player's saved game and not the copy
    // the replay ran on.
    prefs.reopen();
    EXPECT_EQ(engine::Prefs::getInt("Currency"), 42) << "the replay runs against its own copy of the saved game";
    return out;
}

TEST(Replay, ARecordedRunPlayedBackHeadlessGivesTheSameSummary) {
    const std::filesystem::path path = tempFile("keys");
    const Recorded recorded = record(path.string(), true, 7);
    ASSERT_EQ(recorded.code, 0) << recorded.summary.toJson();
    std::string error;
    const std::optional<Replay> replay = Replay::read(path.string(), error);
    ASSERT_TRUE(replay) << error;
    // Nothing below needs the file any more: the decoded replay holds all that playback uses.
    std::filesystem::remove(path);
    EXPECT_EQ(replay->level, 1);
    EXPECT_EQ(replay->seed, 7u);
    EXPECT_FALSE(replay->autopilot);
    EXPECT_EQ(recorded.summary.result, "lost") << "the crash's revive offer was declined";
    EXPECT_GT(replay->frames, recorded.summary.frames) << "the results panel's frames are kept too";
    EXPECT_TRUE(replay->frameTimes.empty()) << "a headless run's frames all take the fixed time";
    // At least one pose for each full interval of game time, so a ghost has a place for the car
    // throughout the run.
    EXPECT_GE(static_cast<double>(replay->poses.size()), recorded.summary.gameSeconds / Replay::kPoseInterval);
    EXPECT_NE(replay->poses.back().z, replay->poses.front().z) << "the poses follow the car down the road";

    const Recorded played = playBack(*replay);
    EXPECT_EQ(played.code, 0);
    // Comparing the JSON text covers all the figures the summary writes, not a chosen few.
    EXPECT_EQ(played.summary.toJson(), recorded.summary.toJson());
    EXPECT_EQ(played.summary.currency, 1234) << "from the saved game the run began with";

    // The keys made the run: without them the same seed drives another one.
    const std::filesystem::path idle = tempFile("idle");
    // The control: if the seed alone settled the run, the equal summaries above would say nothing
    // about the recorded keys.
    const Recorded untouched = record(idle.string(), false, 7);
    std::filesystem::remove(idle);
    EXPECT_NE(untouched.summary.distance, recorded.summary.distance);
}

// Spelled out here because record() is fixed to level 1 without the autopilot. playBack() does not
// switch the autopilot on, so the flag in the replay has to do it.
TEST(Replay, AnAutopilotRunPlaysBackToTheSameResult) {
    const std::filesystem::path path = tempFile("autopilot");
    Recorded recorded;
    {
        // The engine and its saved game live only in this block, so they are gone before
        // playBack() makes its own.
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.seed = 2;
        config.sound = false;
        engine::Engine engine(config);
        LevelRunOptions options;
        options.level = 12;
        options.autopilot = true;
        options.seconds = 25;
        options.seed = 2;
        options.recordPath = path.string();
        recorded.code = runLevel(engine, options, recorded.summary);
    }
    ASSERT_EQ(recorded.code, 0);
    std::string error;
    const std::optional<Replay> replay = Replay::read(path.string(), error);
    std::filesystem::remove(path);
    ASSERT_TRUE(replay) << error;
    EXPECT_TRUE(replay->autopilot);
    const Recorded played = playBack(*replay);
    EXPECT_EQ(played.summary.toJson(), recorded.summary.toJson());
}

// Gives an empty string for a file that cannot be opened, so two missing files would compare
// equal.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Replay, TheCommandLineRecordsAndPlaysBackAndRefusesWhatItCannotPlay) {
    testsupport::TempPrefs prefs;
    const std::filesystem::path dir = prefs.folder();
    const std::string replay = (dir / "run.hwr").string();
    // Recording and playback each get a saved game file of their own, so the playback cannot lean
    // on what the first process left behind.
    const ProcessResult recorded =
        runHighway({"--headless", "--level", "12", "--autopilot", "--seconds", "8", "--seed", "9", "--prefs",
                    (dir / "a.sqlite").string(), "--summary", (dir / "a.json").string(), "--record", replay});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const ProcessResult played = runHighway({"--headless", "--replay", replay, "--prefs", (dir / "b.sqlite").string(),
                                             "--summary", (dir / "b.json").string()});
    ASSERT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(readAll(dir / "b.json"), readAll(dir / "a.json"));
    // Besides the seed, this shows that a.json has content, so the comparison above was not
    // between two empty strings.
    EXPECT_NE(readAll(dir / "a.json").find("\"seed\": 9"), std::string::npos);

    // The first 16 bytes are the 8-letter mark, the format number and the header's length, so 40
    // bytes leave 24 of the header and the file ends inside it. The unnamed stream closes at the
    // end of the statement, before a process reads the file.
    std::ofstream(dir / "cut.hwr", std::ios::binary) << readAll(replay).substr(0, 40);
    // Three kinds of refusal: a file that is missing, cut or no replay; options that clash with
    // what the replay itself decides; and run options given without a level to run.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--replay", (dir / "none.hwr").string()}, "none.hwr cannot be opened"},
        {{"--replay", (dir / "cut.hwr").string()}, "cut.hwr ends early"},
        {{"--replay", (dir / "a.json").string()}, "a.json is not a replay"},
        {{"--replay", replay, "--car", "2"}, "--car, --autopilot"},
        {{"--replay", replay, "--level", "1"}, "--replay takes its level, seed, car and driver from the file"},
        {{"--replay", replay, "--record", (dir / "again.hwr").string()}, "leave out --level, --seed, --car, --autopilot and --record"},
        {{"--record", (dir / "x.hwr").string()}, "--record and --ghost belong to a level run"},
        {{"--ghost", replay}, "--record and --ghost belong to a level run"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", (dir / "c.sqlite").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runHighway(args);
        // A refused command line exits with 2, apart from the 1 that runLevel() returns for a
        // replay it will not run.
        EXPECT_EQ(r.exitCode, 2) << c.message << ":\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(Replay, TheGhostOfAnEarlierRunRacesAlongWithoutChangingTheRun) {
    // One run of level 1 by the autopilot. The last two pointers are used only when a ghost is
    // given, so runs without one pass null. It returns nothing because ASSERT_TRUE inside it needs
    // a void function.
    auto runLevel1 = [](uint64_t seed, const std::string& recordTo, const Replay* ghost, RunSummary& summary,
                        levelplay::GhostCar::Pose* ghostAtEnd, std::string* lookFault) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.seed = seed;
        config.sound = false;
        engine::Engine engine(config);
        LevelRunOptions options;
        options.level = 1;
        options.autopilot = true;
        options.seconds = 15;
        options.seed = seed;
        options.recordPath = recordTo;
        options.ghost = ghost;
        EXPECT_EQ(runLevel(engine, options, summary), 0);
        // The ghost is looked at before the lambda returns, while the engine that holds it still
        // exists.
        if (!ghost) return;
        auto* g = engine::findObjectOfType<levelplay::GhostCar>();
        ASSERT_TRUE(g && g->hasLook()) << "the ghost took the player car's look";
        *ghostAtEnd = {g->transform().position(), g->transform().rotation()};
        std::vector<engine::MeshRenderer*> parts;
        g->object().getComponentsInChildren(parts);
        if (parts.empty()) *lookFault = "the ghost draws nothing";
        // One material that is not transparent is enough for a fault. Later checks overwrite the
        // text, so lookFault names the last fault found.
        for (engine::MeshRenderer* part : parts)
            for (int i = 0; i < part->materialCount(); ++i)
                if (part->sharedMaterialAt(i)->blend != engine::BlendMode::Transparent) *lookFault = "an opaque part";
        // With neither a collider nor a body, the ghost has nothing physics could push against,
        // which the equal summaries below depend on.
        if (g->object().getComponentInChildren<engine::Collider>(true) || g->object().getComponentInChildren<engine::PhysicsBody>(true))
            *lookFault = "the ghost could touch something";
    };
    const std::filesystem::path earlier = tempFile("ghost");
    RunSummary first;
    // The ghost comes from seed 8 and the compared runs use seed 3, so the ghost drives a
    // different run from the one it accompanies.
    runLevel1(8, earlier.string(), nullptr, first, nullptr, nullptr);
    EXPECT_NE(first.distance, 0);
    std::string error;
    const std::optional<Replay> ghost = Replay::read(earlier.string(), error);
    std::filesystem::remove(earlier);
    ASSERT_TRUE(ghost) << error;

    RunSummary alone, raced;
    // This run and the next differ in the ghost alone, so any difference in their summaries would
    // be its doing.
    runLevel1(3, "", nullptr, alone, nullptr, nullptr);
    levelplay::GhostCar::Pose end;
    std::string lookFault;
    runLevel1(3, "", &*ghost, raced, &end, &lookFault);
    EXPECT_EQ(raced.toJson(), alone.toJson()) << "the ghost changes nothing of the run";
    EXPECT_EQ(lookFault, "");
    // Poses are a fixed interval apart, so the time divided by it gives the index. The small
    // addend guards against rounding: a quotient of 149.9999999999 would floor to 149, but with
    // 1e-9 added it gives 150.
    const Replay::Pose& last = ghost->poses[static_cast<size_t>(std::floor(raced.gameSeconds / Replay::kPoseInterval + 1e-9))];
    EXPECT_NEAR(end.position.z, last.z, 0.5) << "the ghost stands where the earlier run's car stood then";
    EXPECT_GT(end.position.z, ghost->poses.front().z + 50) << "and it drove down the road";

    // A ghost of another level is refused.
    Replay otherLevel = *ghost;
    // Only the level number differs from the ghost that was accepted above, so the refusal can
    // have no other cause.
    otherLevel.level = 12;
    RunSummary refused;
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    LevelRunOptions options;
    options.level = 1;
    options.ghost = &otherLevel;
    EXPECT_EQ(runLevel(engine, options, refused), 1);
}

// A small replay that agrees with itself: two frames, two frame times, two poses. It carries this
// build's identity and content, so mismatch() finds nothing until a test changes one of them.
Replay smallReplay() {
    Replay r;
    r.level = 3;
    r.seed = 77;
    r.build = shell::buildId();
    r.content = shell::contentFingerprint();
    r.frames = 2;
    r.frameTimes = {1 / 60.0, 1 / 30.0};
    r.result = "won";
    // One number and one text, so that both kinds of saved value go through the encoding.
    r.savedGame = {{"Currency", 500, {}, false}, {"lvldesc", 0, "hello", true}};
    // The length is given outright because a zero byte would end a plain C string.
    r.input = std::string("\x3f", 1) + std::string(200, '\0');
    r.poses = {{1, 2, 3, 0, 0, 0, 1}, {1, 2, 4, 0, 0, 0, 1}};
    return r;
}

TEST(Replay, EncodingRoundTripsEveryField) {
    const Replay r = smallReplay();
    std::string error;
    const std::optional<Replay> back = Replay::decode(r.encode(), error);
    ASSERT_TRUE(back) << error;
    // Equal bytes cover everything encode() writes. The single checks after it catch what this
    // cannot: a value that both encodings lose or change alike.
    EXPECT_EQ(back->encode(), r.encode());
    EXPECT_EQ(back->seed, 77u);
    EXPECT_EQ(back->frameTimes, r.frameTimes);
    ASSERT_EQ(back->savedGame.size(), 2u);
    EXPECT_EQ(back->savedGame[1].text, "hello");
    EXPECT_EQ(back->poses[1].z, 4.0f);
    EXPECT_EQ(back->mismatch(), "");
}

TEST(Replay, AFaultyReplayIsRefusedNamingWhatIsWrong) {
    const std::string good = smallReplay().encode();
    // Changes a single bit and leaves the length alone, so only the checksum can tell.
    auto flipped = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    // Wraps any header in an otherwise valid file, so that decoding gets as far as the header's
    // own faults. After the header come three zero counts for empty sections, then the checksum
    // over everything before it.
    auto withHeader = [](const char* header) {
        std::string bytes = "HWREPLAY";
        auto put32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        put32(1);
        // The true length of the header, so that these cases do not fail as cut short.
        put32(static_cast<uint32_t>(std::strlen(header)));
        bytes += header;
        for (int i = 0; i < 3; ++i) put32(0);
        uint64_t hash = 0xcbf29ce484222325ull;
        // The 64-bit FNV-1a hash. The cast matters: a negative char would be sign-extended and
        // flip the upper bits as well.
        for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        bytes.append(reinterpret_cast<const char*>(&hash), 8);
        return bytes;
    };
    std::string version = good;
    // Byte 8 follows the 8-letter mark and is the low byte of the format number, turning 1 into 2.
    // The checksum is left as it was, so the format must be checked before it.
    version[8] = 2;
    // The messages also pin the order of the checks: a cut file has to be reported as ending
    // early, not as a wrong checksum. The cuts at 30 and 70 bytes are measured against
    // smallReplay(), so a change to its size can move them into another part.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "is not a replay"},
        {"a picture", "\x89PNG\r\n\x1a\n0000000000000", "is not a replay"},
        {"a newer format", version, "is in replay format 2; this build reads format 1"},
        {"cut in its header", good.substr(0, 30), "ends early: its header needs"},
        {"cut in its input", good.substr(0, good.size() - 70), "ends early: its input frames needs"},
        {"cut in its checksum", good.substr(0, good.size() - 3), "ends early, inside its checksum"},
        {"a byte changed", flipped(good.size() / 2), "is corrupt: its checksum does not match"},
        {"bytes after it", good + "x", "bytes follow its checksum"},
        {"a header that is not JSON", withHeader("{level"), "its header is not a JSON object"},
        {"a header without a seed",
         withHeader(R"({"level":1,"width":9,"height":9,"frames":0,"build":"","content":"","result":"","autopilot":false,"savedGame":[]})"),
         "header field 'seed' is missing"},
        {"a level out of range",
         withHeader(R"({"level":0,"seed":1,"width":99,"height":99,"frames":0,"build":"","content":"","result":"","autopilot":false,"savedGame":[]})"),
         "header field 'level' is outside 1 to 99"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refusal gives no replay at all, and the reason comes back through error.
        EXPECT_FALSE(Replay::decode(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Replay, AReplayOfAnotherBuildOrContentSaysSoAndDoesNotRun) {
    struct Case {
        const char* what;
        std::string build, content;
        const char* message;
    } cases[] = {
        {"another build", "0123abcd", shell::contentFingerprint(), "was recorded by build 0123abcd and this is build "},
        {"other content", shell::buildId(), "feedfacefeedface", "was recorded with content feedfacefeedface"},
    };
    for (const Case& c : cases) {
        // Each case starts from a replay that fits this build and changes one of the two fields,
        // so the message can only be about that one.
        Replay r = smallReplay();
        r.build = c.build;
        r.content = c.content;
        EXPECT_NE(r.mismatch().find(c.message), std::string::npos) << c.what << ": " << r.mismatch();
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        LevelRunOptions options;
        options.replay = &r;
        RunSummary summary;
        EXPECT_EQ(runLevel(engine, options, summary), 1) << c.what;
        // The refusal has to come before the first frame; a run that started and then stopped
        // would count frames.
        EXPECT_EQ(engine::Time::frameCount(), 0) << c.what << ": nothing ran";
    }
}

// A first frame has no earlier one for its changes to build on, so it must hold the whole input
// state. The strings are made with explicit lengths to keep their zero bytes.
TEST(Replay, InputFramesThatDoNotReadWholeAreRefused) {
    registerGameComponents();
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    struct Case {
        const char* what;
        std::string frames;
        const char* message;
    } cases[] = {
        {"a first frame of changes only", std::string("\x01", 1) + std::string(25, '\0'),
         "input frame 1 does not hold the whole input state"},
        {"a frame cut short", std::string("\x3f", 1) + std::string(20, '\0'), "input frame 1 (byte 0) ends inside its"},
        {"an unknown group", std::string("\x80", 1), "names input groups this build does not know"},
    };
    for (const Case& c : cases) {
        // play() reports a fault as text.
        EXPECT_NE(engine::InputRecording::play(c.frames).find(c.message), std::string::npos) << c.what;
        // Refused input must not leave playback switched on, or the next case would begin in the
        // middle of one.
        EXPECT_FALSE(engine::InputRecording::playing()) << c.what;
    }
}

}  // namespace
}  // namespace app
