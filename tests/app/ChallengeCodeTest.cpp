// Challenge codes: what a player copies from one game and types into another.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ComponentRegistry.h"
#include "app/HighwayProcess.h"
#include "app/RunSummary.h"
#include "autopilot/Autopilot.h"
#include "levelplay/ReplayActions.h"
#include "menus/MainMenu.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "shell/ChallengeCode.h"
#include "shell/FirstRunDefaults.h"
#include "shell/SplashScreen.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

/// What a run's saved game holds before its first scene: the game's defaults and every
/// level open, as a player who has played them all has it. The ads go off: their randomness
/// comes from the engine's seed, not from the level's start.
void prepareGame() {
    shell::writeFirstRunDefaults();
    for (int level = 2; level <= 12; ++level) engine::Prefs::setInt("level_" + std::to_string(level), 1);
    engine::AdSettings quiet = engine::AdNetworks::settings();
    quiet.enabled = false;
    engine::AdNetworks::configure(quiet);
}

engine::EngineConfig quietEngine(uint64_t seed) {
    engine::EngineConfig config;
    config.seed = seed;
    config.sound = false;
    return config;
}

/// Drives the running level with the autopilot for `frames` frames and sums it up. The
/// frame count is the level's own: a level started from the menu follows the menu's frames.
RunSummary driveLevel(engine::Engine& engine, int frames, uint64_t seed) {
    engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
    const int64_t before = engine::Time::frameCount();
    engine.runFrames(frames);
    RunSummary summary;
    summary.collect();
    summary.frames -= before;
    summary.level = engine::Scenes::activeIndex();
    summary.seed = seed;
    return summary;
}

}  // namespace

TEST(ChallengeCode, ALevelStartedFromTheMenuPlaysAsTheCommandLinesRunOfItsSeed) {
    constexpr int kFrames = 20 * 60;
    for (int level : {1, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        uint64_t seed = 0;
        std::string fromMenu, code;
        {
            registerGameComponents();
            testsupport::TempPrefs prefs;
            engine::Engine engine(quietEngine(7));  // the menu's seed, not the level's
            prepareGame();
            ASSERT_TRUE(engine.loadScene(0));
            engine.runFrame();
            if (auto* splash = engine::findObjectOfType<shell::SplashScreen>()) splash->nextScene();
            engine.runFrames(105);
            auto* menu = engine::findObjectOfType<menus::MainMenu>();
            ASSERT_TRUE(menu);
            engine::Prefs::setInt("lvldesc", level);
            menu->chain.showOnly(menus::PanelChain::Settings);
            menu->nextFromSettings();
            for (int frames = 0; frames < 60 * 4 && engine::Scenes::activeIndex() != level; ++frames) engine.runFrame();
            ASSERT_EQ(engine::Scenes::activeIndex(), level);
            ASSERT_TRUE(engine::Scenes::startSeed());
            seed = *engine::Scenes::startSeed();
            code = levelplay::ReplayActions::challengeCode.get();
            fromMenu = driveLevel(engine, kFrames, seed).toJson();
        }
        EXPECT_EQ(code, (shell::Challenge{level, seed, shell::Challenge::buildTag()}.code())) << "the results panel's code";
        // As `--level N --seed S` runs it: an engine made with the seed loads the level.
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::Engine engine(quietEngine(seed));
        prepareGame();
        ASSERT_TRUE(engine.loadScene(level));
        EXPECT_EQ(driveLevel(engine, kFrames, seed).toJson(), fromMenu);
    }
}

namespace {

TEST(ChallengeCode, ReadsBackWhatItWritesAsAPlayerMayTypeIt) {
    const shell::Challenge cases[] = {
        {1, 0, "3AD1F1C1"},
        {12, 5, shell::Challenge::buildTag()},
        {7, 1234567, "00000000"},
        {3, UINT64_MAX, "FFFFFFFF"},
    };
    for (const shell::Challenge& c : cases) {
        const std::string code = c.code();
        std::string lower = code;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& typed : {code, lower, " " + code + " "}) {
            std::string error;
            const std::optional<shell::Challenge> back = shell::Challenge::fromCode(typed, error);
            ASSERT_TRUE(back) << typed << ": " << error;
            EXPECT_EQ(back->level, c.level) << typed;
            EXPECT_EQ(back->seed, c.seed) << typed;
            EXPECT_EQ(back->build, c.build) << typed;
        }
    }
    EXPECT_LE((shell::Challenge{12, 1u << 20, "3AD1F1C1"}.code().size()), 20u) << "short enough to type";
}

TEST(ChallengeCode, AMistypedOrForeignCodeSaysWhatIsWrong) {
    const std::string good = shell::Challenge{4, 77, "3AD1F1C1"}.code();
    std::string swapped = good;
    swapped[2] = swapped[2] == '2' ? '3' : '2';  // one seed digit mistyped
    struct Case {
        std::string code;
        const char* message;
    } cases[] = {
        {"", "is not a challenge code"},
        {"hello", "is not a challenge code"},
        {"4-2D-3AD1F1C1", "is not a challenge code"},
        {"4-2D-3AD1F1-X", "is not a challenge code"},
        {"4-2U-3AD1F1C1-X", "is not a challenge code"},  // U is no digit of ours
        {swapped, "is mistyped"},
        {"4-ZZZZZZZZZZZZZ-3AD1F1C1-X", "seed too large"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(shell::Challenge::fromCode(c.code, error)) << c.code;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << ": " << error;
    }
    EXPECT_NE((shell::Challenge{1, 1, "00000000"}.mismatch().find("made on build 00000000 and this is build")), std::string::npos);
}

TEST(ChallengeCode, ARunsCodeDrivesTheSameTrafficAndAnotherBuildsIsRefused) {
    testsupport::TempPrefs prefs;
    const auto dir = prefs.folder();
    const ProcessResult first = runHighway({"--headless", "--level", "12", "--autopilot", "--seconds", "6", "--seed", "31",
                                            "--prefs", (dir / "a.sqlite").string(), "--summary", (dir / "a.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string marker = "Challenge code of this run: ";
    const size_t at = first.output.find(marker);
    ASSERT_NE(at, std::string::npos) << first.output;
    const std::string code = first.output.substr(at + marker.size(), first.output.find('\n', at) - at - marker.size());
    EXPECT_EQ(code, (shell::Challenge{12, 31, shell::Challenge::buildTag()}.code()));
    const ProcessResult second = runHighway({"--headless", "--challenge", code, "--autopilot", "--seconds", "6", "--prefs",
                                             (dir / "b.sqlite").string(), "--summary", (dir / "b.json").string()});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    std::ifstream a(dir / "a.json"), b(dir / "b.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--challenge", shell::Challenge{12, 31, "00000000"}.code()}, "made on build 00000000"},
        {{"--challenge", code, "--seed", "4"}, "--challenge names its level and seed"},
        {{"--challenge", "12-Z-00"}, "is not a challenge code"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", (dir / "c.sqlite").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runHighway(args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace app
