// Level 1 as it ships: a crash into traffic opens the revive offer. Watching its video puts
// the car back on the road and the run goes on; declining, or watching with no video
// loaded, ends the run lost with "Your Car is Crashed", the cracked screen and the
// game-over panel, which leads back to the main menu. Escape answers the offer and the
// video and reaches nothing under them.

#include <gtest/gtest.h>

#include <string>

#include "levelplay/SlideInAnimation.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/ads.h"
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

    void runSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }

    void tap(Key key) {
        ScriptedInput::keyDown(key);
        engine.runFrame(kFrame);
        ScriptedInput::keyUp(key);
        engine.runFrame(kFrame);
    }

    /// Closes the full-screen ad, if one is up, as soon as it lets the player.
    void dismissAd() {
        for (int i = 0; i < 60 * 20 && AdNetworks::fullScreenAd() != ShownAd::None && !AdNetworks::canCloseFullScreenAd(); ++i)
            engine.runFrame(kFrame);
        if (AdNetworks::closeFullScreenAd()) engine.runFrame(kFrame);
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

TEST_F(ReviveLevel, EitherButtonOfTheOfferEndsACrashedRunOnTheGameOverPanelWhenNoVideoLoads) {
    AdSettings noVideo = AdNetworks::settings();
    noVideo.video.available = false;
    AdNetworks::configure(noVideo);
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
        {
            // A picture of cracks over the level, mostly clear glass: no flat tint.
            const auto& cracks = glass->getComponent<Image>()->sprite;
            ASSERT_NE(cracks, nullptr);
            int clear = 0, cracked = 0;
            for (size_t i = 3; i < cracks->pixels().size(); i += 4) {
                clear += cracks->pixels()[i] < 40 ? 1 : 0;
                cracked += cracks->pixels()[i] > 180 ? 1 : 0;
            }
            const int all = cracks->width() * cracks->height();
            EXPECT_GT(clear, all / 2);
            EXPECT_GT(cracked, all / 100);
        }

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
        dismissAd();  // the panel's own ad comes first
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

TEST_F(ReviveLevel, WatchingTheVideoPutsTheCarBackOnTheRoadAndTheRunGoesOn) {
    play(1);
    for (int i = 0; i < 600 && !VideoAds::isReady("rewardedVideo"); ++i) engine.runFrame(kFrame);
    ASSERT_TRUE(VideoAds::isReady("rewardedVideo")) << "the level's ad hub started the video network";
    crashIntoTraffic();
    SceneObject& panel = *find("RewardedVideoPanel");
    SceneObject* car = flow().player.get();
    const Vec3 crashedAt = car->transform().position();

    LogCapture log;
    click(*panel.child(0), "Card/WatchButton");
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Video);
    EXPECT_TRUE(panel.child(1)->activeSelf()) << "the resume prompt waits under the video";
    EXPECT_FALSE(panel.child(0)->activeSelf());
    EXPECT_EQ(Prefs::getInt("RewardedVideoPlay", -1), 0);
    tap(Key::Escape);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Video) << "not skippable yet";
    EXPECT_FALSE(flow().paused) << "Escape reaches nothing under the video";
    EXPECT_FALSE(PlayerHandler::reasonOfGameOver.get() == "Your Car is Crashed");

    runSeconds(15);
    tap(Key::Escape);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
    engine.runFrame(kFrame);
    EXPECT_TRUE(log.contains("TQRW The ad Rewarded was successfully shown."));
    EXPECT_EQ(Time::timeScale(), 0) << "frozen until the player resumes";
    EXPECT_FALSE(flow().paused);

    click(*panel.child(1), "Card/ResumeButton");
    const Vec3 revivedAt = car->transform().position();
    EXPECT_NEAR(revivedAt.z, crashedAt.z - 20, 0.5) << "20 m back along the highway";
    EXPECT_NEAR(revivedAt.x, crashedAt.x, 0.3);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(panel.child(1)->activeSelf());
    const double before = Time::timeSinceLevelLoad();
    runSeconds(3);
    EXPECT_GT(Time::timeSinceLevelLoad(), before + 2.9) << "the run goes on";
    EXPECT_FALSE(car->getComponent<PlayerHandler>()->gameOver);
    EXPECT_GT(car->transform().position().z, revivedAt.z) << "driving on";
}

TEST_F(ReviveLevel, EscapeOnTheOfferDeclinesItAndNeverPauses) {
    int paused = 0;
    const SubscriptionId id = LevelFlow::gamePaused.subscribe([&] { ++paused; });
    play(1);
    crashIntoTraffic();
    engine.runFrame(kFrame);
    tap(Key::Escape);
    EXPECT_EQ(paused, 0) << "the pause menu never opens under the offer";
    EXPECT_FALSE(flow().paused);
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Your Car is Crashed");
    EXPECT_FALSE(find("RewardedVideoPanel")->child(0)->activeSelf());
    LevelFlow::gamePaused.unsubscribe(id);
}

TEST_F(ReviveLevel, WithTheAdNetworksOffACrashEndsTheRunWithoutAnOffer) {
    AdSettings off = AdNetworks::settings();
    off.enabled = false;
    AdNetworks::configure(off);
    play(1);
    crashIntoTraffic();
    EXPECT_FALSE(find("RewardedVideoPanel")->child(0)->activeSelf());
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Your Car is Crashed");
    EXPECT_EQ(Time::timeScale(), 1);
    runSeconds(5);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "no ad shows";
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft) + AdNetworks::bannersShown(BannerPosition::TopRight), 0);
}

}  // namespace levelplay
