// Level 1 as it ships, on this build without an ad network: a crash into traffic opens the
// revive offer, and either of its buttons ends the run lost with "Your Car is Crashed", the
// cracked screen and the game-over panel, which leads back to the main menu.

#include <gtest/gtest.h>

#include <string>

#include "levelplay/SlideInAnimation.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "support/LevelCrash.h"
#include "support/TempPrefs.h"

namespace levelplay {
using namespace engine;

namespace {

/// s of real time per frame, as a window at 60 Hz gives them.
constexpr double kFrame = 1.0 / 60;

class ReviveLevel : public ::testing::Test {
protected:
    ReviveLevel() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    static LevelFlow& flow() { return *LevelFlow::instance(); }

    void play(int level) {
        ASSERT_TRUE(engine.loadScene(level));
        for (int i = 0; i < 600 && !flow().run().gameStarted; ++i) engine.runFrame();
        ASSERT_TRUE(flow().run().gameStarted);
    }

    /// Stops a traffic car of the level's pool in the player's lane just ahead and drives
    /// into it until the crash rule freezes the game.
    void crashIntoTraffic() {
        ASSERT_NE(testsupport::crashIntoTrafficAhead(engine), nullptr);
        ASSERT_TRUE(PlayerHandler::carCrashed.get());
    }

    /// A mouse click on a button under `under`, by its path there, as a player gives it.
    void click(SceneObject& under, const std::string& path) {
        SceneObject* o = under.findChild(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        engine.runFrame(kFrame);  // lays out what was just shown
        const Vec2 at = o->getComponent<RectTransform>()->screenPosition();
        ScriptedInput::mouseButton(0, true, at);
        engine.runFrame(kFrame);
        ScriptedInput::mouseButton(0, false, at);
        engine.runFrame(kFrame);
    }
};

}  // namespace

TEST_F(ReviveLevel, EitherButtonOfTheOfferEndsACrashedRunOnTheGameOverPanel) {
    for (const char* button : {"Card/DeclineButton", "Card/WatchButton"}) {
        SCOPED_TRACE(button);
        int died = 0;
        const SubscriptionId id = PlayerHandler::playerDied.subscribe([&](PlayerHandler*) { ++died; });
        play(1);
        SceneObject& panel = *find("RewardedVideoPanel");
        SceneObject* glass = findWithTag("Breakablescreen");
        ASSERT_NE(glass, nullptr) << "the level has a cracked screen";
        ASSERT_NE(glass->getComponent<Image>(), nullptr);
        EXPECT_FALSE(glass->getComponent<Image>()->enabled()) << "off during play";
        crashIntoTraffic();
        ASSERT_TRUE(panel.child(0)->activeSelf()) << "the offer";
        EXPECT_EQ(Time::timeScale(), 0);

        click(*panel.child(0), button);
        EXPECT_EQ(died, 1);
        EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Your Car is Crashed");
        EXPECT_FALSE(panel.child(0)->activeSelf());
        EXPECT_FALSE(panel.child(1)->activeSelf());
        EXPECT_TRUE(glass->getComponent<Image>()->enabled());

        // A second of real time later the game-over panel opens with the reason.
        SceneObject& results = *find("KX_Gameover Canvas");
        SceneObject* content = results.findChild("Content");
        ASSERT_NE(content, nullptr);
        for (int i = 0; i < 180 && !content->activeSelf(); ++i) engine.runFrame(kFrame);
        EXPECT_TRUE(content->activeInHierarchy());
        EXPECT_EQ(find("KX_MissionComp Canvas"), nullptr);
        SceneObject* reason = find("ReasonOfGameOver");
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->getComponent<Text>()->text, "Your Car is Crashed");
        PlayerHandler::playerDied.unsubscribe(id);

        // The main menu leads out of the frozen level; coming back starts a clean run.
        const SlideInAnimation* buttons = content->findChild("Card/Buttons")->getComponent<SlideInAnimation>();
        for (int i = 0; i < 3000 && !buttons->endedAnimation; ++i) engine.runFrame(kFrame);  // rows, then buttons
        click(*content, "Card/Buttons/MainMenuButton");
        for (int i = 0; i < 10 && Scenes::activeIndex() != 0; ++i) engine.runFrame();
        EXPECT_EQ(Scenes::activeIndex(), 0);
        Prefs::setInt("RewardedVideoPlay", 1);
        play(1);
        EXPECT_EQ(Prefs::getInt("RewardedVideoPlay", -1), 0);
        EXPECT_FALSE(find("RewardedVideoPanel")->child(0)->activeSelf());
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(findWithTag("Breakablescreen")->getComponent<Image>()->enabled());
    }
}

}  // namespace levelplay
