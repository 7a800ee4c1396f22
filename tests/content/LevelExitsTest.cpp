// Leaving a level from its results panels as a player does: RETRY runs the loading
// overlay to the full and starts the level again, NEXT after the last level
// goes to the main menu, and neither leaves the player on a frozen screen.

#include <gtest/gtest.h>

#include <string>

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "kit/MainMenuEntry.h"
#include "platform/engine.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "support/TempPrefs.h"

using namespace engine;

namespace {

class LevelExits : public ::testing::Test {
protected:
    LevelExits() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    void play(int level) {
        ASSERT_TRUE(engine.loadScene(level));
        for (int i = 0; i < 600 && !flow().run().gameStarted; ++i) engine.runFrame();
        ASSERT_TRUE(flow().run().gameStarted);
    }
    static levelplay::LevelFlow& flow() { return *levelplay::LevelFlow::instance(); }
    /// The player car's handler (race rivals carry handlers too).
    static levelplay::PlayerHandler& player() {
        std::vector<levelplay::PlayerHandler*> handlers;
        findObjectsOfType(handlers);
        for (levelplay::PlayerHandler* h : handlers)
            if (h->compareTag("Player")) return *h;
        return *handlers.at(0);
    }
    /// Runs frames until the panel's button can be pressed (its rows slide in).
    Button& waitForButton(const std::string& canvas, const std::string& path) {
        SceneObject* root = find(canvas);
        EXPECT_NE(root, nullptr) << canvas;
        SceneObject* o = root ? root->findChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        for (int i = 0; i < 60 * 10 && o && !o->activeInHierarchy(); ++i) engine.runFrame();
        EXPECT_TRUE(o && o->activeInHierarchy()) << canvas << "/" << path << " never showed";
        return *o->getComponent<Button>();
    }
    /// A key pressed for a frame, then two frames for what it started.
    void tap(Key key) {
        ScriptedInput::keyDown(key);
        engine.runFrame();
        ScriptedInput::keyUp(key);
        engine.runFrames(2);
    }
    /// Frames until the running scene is replaced, or -1 after `limit`.
    int framesUntilSceneLoads(int limit) {
        int loads = 0;
        SubscriptionId id = Scenes::loaded().subscribe([&](int) { ++loads; });
        int frames = 0;
        while (loads == 0 && frames < limit) {
            engine.runFrame();
            ++frames;
        }
        Scenes::loaded().unsubscribe(id);
        return loads ? frames : -1;
    }
};

}  // namespace

TEST_F(LevelExits, RetryRunsTheLoadingOverlayToTheFullAndStartsTheLevelAgain) {
    play(1);
    player().loseRun();
    Button& retry = waitForButton("KX_Gameover Canvas", "Content/Card/Buttons/RestartButton");
    const uint64_t before = flow().object().instanceId();
    retry.press();
    const int frames = framesUntilSceneLoads(60 * 10);
    ASSERT_GT(frames, 0) << "the restart never happened: the overlay did not fill";
    EXPECT_GE(frames, 101) << "the overlay runs its whole course first";
    EXPECT_EQ(Scenes::activeIndex(), 1);
    EXPECT_NE(flow().object().instanceId(), before) << "a fresh level";
    for (int i = 0; i < 600 && !flow().run().gameStarted; ++i) engine.runFrame();
    EXPECT_TRUE(flow().run().gameStarted) << "the new run starts and releases the car";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(find("LoadingScreenNew")) << "the fresh level shows no overlay";
}

TEST_F(LevelExits, NextAfterTheLastLevelGoesToTheMainMenu) {
    play(12);
    player().completeMission();
    Button& next = waitForButton("KX_MissionComp Canvas", "Content/Card/Buttons/NextButton");
    next.press();
    ASSERT_GT(framesUntilSceneLoads(60 * 10), 0) << "NEXT left the player on the overlay";
    EXPECT_EQ(Scenes::activeIndex(), 0);
    EXPECT_EQ(kit::MainMenuEntry::panelSelection.get(), 1) << "the menu opens on its level list";
}

TEST_F(LevelExits, TheKeyboardPausesResumesAndRetriesWithoutTheMouse) {
    play(1);
    tap(Key::Escape);
    EXPECT_TRUE(flow().paused) << "Escape presses the HUD's pause button";
    EXPECT_EQ(Time::timeScale(), 0);
    // The pause shows the video network's plain video over the menu: Escape answers the
    // video first (a skip, once it allows one), and only then the menu under it.
    ASSERT_EQ(AdNetworks::fullScreenAd(), ShownAd::Video);
    tap(Key::Escape);
    EXPECT_TRUE(flow().paused) << "the video is not skippable yet and takes the key";
    for (int i = 0; i < 60 * 5; ++i) engine.runFrame(1.0 / 60);
    tap(Key::Escape);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "skipped";
    EXPECT_TRUE(flow().paused);
    tap(Key::Escape);
    EXPECT_FALSE(flow().paused) << "and then the pause menu's resume button";
    EXPECT_EQ(Time::timeScale(), 1);

    player().loseRun();
    waitForButton("KX_Gameover Canvas", "Content/Card/Buttons/RestartButton");
    const uint64_t before = flow().object().instanceId();
    // The panel opens under its own ad: Return waits until that has gone.
    ASSERT_NE(AdNetworks::fullScreenAd(), ShownAd::None);
    tap(Key::Return);
    EXPECT_EQ(flow().object().instanceId(), before) << "Return reaches nothing under the ad";
    for (int i = 0; i < 60 * 10 && !AdNetworks::canCloseFullScreenAd(); ++i) engine.runFrame();
    ASSERT_TRUE(AdNetworks::closeFullScreenAd());
    engine.runFrame();
    tap(Key::Return);
    ASSERT_GT(framesUntilSceneLoads(60 * 10), 0) << "Return on the game-over panel retries";
    EXPECT_NE(flow().object().instanceId(), before);
}

TEST_F(LevelExits, ThePauseMenuIsPlayedWithTheArrowsAndReturn) {
    AdSettings quiet = AdNetworks::settings();
    quiet.enabled = false;  // the pause's own ad is the ad tests' business
    AdNetworks::configure(quiet);
    play(12);
    tap(Key::Escape);
    ASSERT_TRUE(flow().paused);
    tap(Key::DownArrow);  // the focus appears on the first button: resume
    tap(Key::DownArrow);
    tap(Key::DownArrow);
    const uint64_t before = flow().object().instanceId();
    tap(Key::Return);  // restart
    ASSERT_GT(framesUntilSceneLoads(60 * 10), 0) << "the focused restart button was pressed";
    EXPECT_NE(flow().object().instanceId(), before);
}
