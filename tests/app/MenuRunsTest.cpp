// The level runs a player starts from the menu are recorded and kept as the level's last
// and best run, play back to the same run, and offer their replay on the results panel
// while they record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/MenuRuns.h"
#include "app/PressScript.h"
#include "app/Replay.h"
#include "app/RunKeeper.h"
#include "app/RunSummary.h"
#include "levelplay/GhostCar.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/ReplayActions.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace app {
namespace {
using namespace engine;

// Presses the real menu buttons and drives level 1 frame by frame while a MenuRuns looks on, then
// checks the replay files, offers and ghost car that come of it. The tests that go through the
// menu point runs_ at their own MenuRuns, so that step() hands it each frame after the engine has
// run it. startLevelOne() builds on press(), and press() on step(), so those frames reach it too.
// runs_ is set back to null before that MenuRuns goes away.
class MenuRunsTest : public ::testing::Test {
protected:
    MenuRunsTest() {
        registerGameComponents();
        config_.sound = false;
    }
    testsupport::TempPrefs prefs;
    EngineConfig config_;

    // True only when the script finished without a failure; running out of frameLimit gives false
    // just as a failed press does.
    bool press(Engine& engine, const std::vector<std::string>& steps, int frameLimit) {
        PressScript* script = startPressScript(steps);
        for (int i = 0; i < frameLimit && !script->finished() && script->failure().empty(); ++i) step(engine);
        // Read before destroy(), since the script belongs to the object destroyed next.
        const bool done = script->finished() && script->failure().empty();
        destroy(&script->object());
        step(engine);
        return done;
    }
    // The engine's frame comes first, so afterFrame() sees its outcome. With runs_ null this is a
    // plain engine frame.
    void step(Engine& engine) {
        engine.runFrame();
        if (runs_) runs_->afterFrame(engine.config().fixedFrameTime);
    }
    /// From the menu into level 1 through its buttons, as a player goes.
    void startLevelOne(Engine& engine) {
        const std::string m = "KX_MainMenuHandler/";
        ASSERT_TRUE(engine.loadScene(0));
        // The 3600 frames are one limit for all five presses together.
        ASSERT_TRUE(press(engine, {m + "MainMenu/PlayButton", m + "Levels/Level1Button", m + "LevelsDescryption/Card/PlayButton",
                                   m + "CarSelection/SelectButton", m + "Settings/Card/StartButton"},
                          60 * 60));
        // Waits for the scene and its LevelFlow both, for at most 300 frames.
        for (int i = 0; i < 60 * 5 && !(Scenes::activeIndex() == 1 && levelplay::LevelFlow::instance()); ++i) step(engine);
        ASSERT_EQ(Scenes::activeIndex(), 1);
    }
    // Not owned: it points at a local of the test body.
    MenuRuns* runs_ = nullptr;
};

TEST_F(MenuRunsTest, ARunStartedFromTheMenuIsKeptAndPlaysBackToTheSameRun) {
    std::optional<uint64_t> seed;
    {
        // The scope ends this engine and its MenuRuns before the playback below makes an engine of
        // its own.
        Engine engine(config_);
        MenuRuns runs(true);
        runs_ = &runs;
        startLevelOne(engine);
        // Taken while the level is active, to compare with the file once the engine is gone.
        seed = Scenes::startSeed();
        ASSERT_TRUE(seed);
        EXPECT_TRUE(runs.recording());
        EXPECT_GT(levelplay::ReplayActions::saveRequested.subscriberCount(), 0u) << "its panel offers save replay";
        // Gas for twelve seconds, then back to the menu through the pause menu.
        ScriptedInput::keyDown(Key::W);
        for (int i = 0; i < 60 * 12; ++i) step(engine);
        ScriptedInput::keyUp(Key::W);
        ASSERT_TRUE(press(engine, {"KX_GameplayCanvas/PauseButton", "KX_PauseMenu Canvas/PausedButtons/MainMenuButton"},
                          60 * 30));
        for (int i = 0; i < 60 * 5 && Scenes::activeIndex() != 0; ++i) step(engine);
        ASSERT_EQ(Scenes::activeIndex(), 0);
        EXPECT_FALSE(runs.recording()) << "the run ended with its scene";
        EXPECT_EQ(levelplay::ReplayActions::saveRequested.subscriberCount(), 0u) << "nobody answers in the menu";
        // Cleared while runs still exists, as a later step() would otherwise reach a destroyed
        // object.
        runs_ = nullptr;
    }
    std::string error;
    const std::optional<Replay> kept = Replay::read(lastRunPath(1), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_TRUE(std::filesystem::exists(bestRunPath(1))) << "the first run of a level is its best";
    EXPECT_EQ(kept->level, 1);
    EXPECT_EQ(kept->seed, *seed);
    EXPECT_GT(kept->distance, 0.05) << "the run drove";
    EXPECT_TRUE(keptRunOf(1, *seed)) << "a challenge of this run finds it";
    // The level and the seed must both match: one off in either finds nothing.
    EXPECT_FALSE(keptRunOf(1, *seed + 1));
    EXPECT_FALSE(keptRunOf(2, *seed));

    // Played back in an engine of its own it ends in the level, where it ended, with its figures.
    EngineConfig again = config_;
    again.seed = kept->seed;
    Engine engine(again);
    LevelRunOptions options;
    options.replay = &*kept;
    RunSummary summary;
    EXPECT_EQ(runLevel(engine, options, summary), 0);
    EXPECT_EQ(Scenes::activeIndex(), 1) << "the press that left the level is not played";
    // Compared exactly, without a tolerance, because playback has to repeat the run and not just
    // come close.
    EXPECT_EQ(summary.gameSeconds, kept->gameSeconds);
    EXPECT_EQ(summary.distance, kept->distance);
}

TEST_F(MenuRunsTest, WatchingAReplayEndsTheRunWithItsReplay) {
    Engine engine(config_);
    MenuRuns runs(true);
    runs_ = &runs;
    startLevelOne(engine);
    for (int i = 0; i < 60 * 3; ++i) step(engine);
    EXPECT_FALSE(runs.watchRequested());
    // Raises the event itself, in place of a press on the results panel.
    levelplay::ReplayActions::watchRequested();
    ASSERT_TRUE(runs.watchRequested());
    EXPECT_FALSE(runs.recording());
    EXPECT_EQ(runs.watch()->level, 1);
    EXPECT_EQ(runs.watch()->seed, Scenes::startSeed());
    EXPECT_TRUE(std::filesystem::exists(lastRunPath(1))) << "a watched run is kept as any other";
    runs_ = nullptr;
}

TEST_F(MenuRunsTest, TheNextRunOfATimedLevelRacesTheGhostOfTheBestKept) {
    Engine engine(config_);
    MenuRuns runs(true);
    runs_ = &runs;
    startLevelOne(engine);
    for (int i = 0; i < 60 * 2; ++i) step(engine);
    EXPECT_EQ(findObjectOfType<levelplay::GhostCar>(), nullptr) << "no run of level 1 is kept yet";
    // Leaving the level ends its run, which is what puts the best run on disk.
    Scenes::load(0);
    step(engine);
    step(engine);
    ASSERT_TRUE(std::filesystem::exists(bestRunPath(1)));
    Scenes::load(1, 555);
    step(engine);
    step(engine);
    EXPECT_NE(findObjectOfType<levelplay::GhostCar>(), nullptr) << "level 1 has a clock: the best run races along";
    runs_ = nullptr;
}

// runs_ stays null here, so recording() has to follow the scene loads without any afterFrame()
// call.
TEST_F(MenuRunsTest, ASceneThatGoesOnWithTheRandomSourceIsNotRecorded) {
    Engine engine(config_);
    MenuRuns runs(true);
    ASSERT_TRUE(engine.loadScene(0));
    engine.runFrame();
    Scenes::load(1);  // no seed of its own: it could not be played back
    engine.runFrames(2);
    ASSERT_EQ(Scenes::activeIndex(), 1);
    EXPECT_FALSE(runs.recording());
    // The same level again, now with a seed: that alone makes the run one that is recorded.
    Scenes::load(1, 77);
    engine.runFrames(2);
    EXPECT_TRUE(runs.recording());
}

}  // namespace
}  // namespace app
