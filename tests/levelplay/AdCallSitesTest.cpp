// Level 1 as it ships, with its ad hub: where the level flow and the results panels call
// for ads, and that the banners they bring never lie over a button the player needs then
// (the pause button, the pause menu's, the results').

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ComponentRegistry.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/TempPrefs.h"

namespace levelplay {
using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

class AdCallSites : public ::testing::Test {
protected:
    AdCallSites() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    static LevelFlow& flow() { return *LevelFlow::instance(); }
    void runSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }
    void play() {
        AdSettings s = AdNetworks::settings();
        s.primary.fillRate = 1;  // every banner loads, so each placement can be checked
        AdNetworks::configure(s);
        ASSERT_TRUE(engine.loadScene(1));
        for (int i = 0; i < 600 && !flow().run().gameStarted; ++i) engine.runFrame(kFrame);
        ASSERT_TRUE(flow().run().gameStarted);
    }
    static int banners() {
        return AdNetworks::bannersShown(BannerPosition::TopLeft) + AdNetworks::bannersShown(BannerPosition::TopRight);
    }
    /// Screen rectangles of the banners on the screen.
    static std::vector<RectTransform::Rect> bannerRects() {
        std::vector<RectTransform::Rect> rects;
        for (const char* name : {"Test Ad Banner", "Test Ad Medium Banner"})
            if (SceneObject* b = find(name)) rects.push_back(b->findChild("Creative")->getComponent<RectTransform>()->screenRect());
        return rects;
    }
    /// Every button shown under `root` that a banner overlaps, by name.
    static std::vector<std::string> coveredButtons(SceneObject& root) {
        std::vector<Button*> buttons;
        root.getComponentsInChildren(buttons);
        std::vector<std::string> covered;
        for (Button* b : buttons) {
            if (!b->object().activeInHierarchy()) continue;
            const RectTransform::Rect r = b->getComponent<RectTransform>()->screenRect();
            for (const RectTransform::Rect& a : bannerRects())
                if (a.x < r.x + r.width && r.x < a.x + a.width && a.y < r.y + r.height && r.y < a.y + a.height)
                    covered.emplace_back(b->object().name());
        }
        return covered;
    }
    void closeAd() {
        for (int i = 0; i < 60 * 20 && AdNetworks::fullScreenAd() != ShownAd::None && !AdNetworks::canCloseFullScreenAd(); ++i)
            engine.runFrame(kFrame);
        AdNetworks::closeFullScreenAd();
        engine.runFrame(kFrame);
        engine.runFrame(kFrame);
    }
};

}  // namespace

TEST_F(AdCallSites, PausingBringsTheBannersAndAnAdAndResumingHidesThem) {
    play();
    EXPECT_EQ(banners(), 0) << "none during play";
    SceneObject& hud = *find("KX_GameplayCanvas");
    flow().togglePause();
    EXPECT_NE(AdNetworks::fullScreenAd(), ShownAd::None) << "the video, or else the interstitial, shows";
    runSeconds(2);
    EXPECT_EQ(banners(), 2);
    closeAd();
    ASSERT_EQ(bannerRects().size(), 2u);
    EXPECT_GT(bannerRects()[1].width * bannerRects()[1].height, 0);
    EXPECT_EQ(coveredButtons(*find("KX_PauseMenu Canvas")), std::vector<std::string>{});
    EXPECT_EQ(coveredButtons(hud), std::vector<std::string>{});
    flow().togglePause();
    EXPECT_EQ(banners(), 0) << "resume hides both";
    EXPECT_FALSE(flow().paused);
}

TEST_F(AdCallSites, TheResultsPanelBringsTheBannersClearOfItsButtonsAndLeavingHidesThem) {
    play();
    flow().player.get()->getComponent<PlayerHandler>()->loseRun();
    SceneObject& results = *find("KX_Gameover Canvas");
    SceneObject* content = results.findChild("Content");
    for (int i = 0; i < 300 && !content->activeSelf(); ++i) engine.runFrame(kFrame);
    ASSERT_TRUE(content->activeSelf());
    EXPECT_NE(AdNetworks::fullScreenAd(), ShownAd::None);
    runSeconds(2);
    EXPECT_EQ(banners(), 2);
    closeAd();
    runSeconds(10);  // the rows count up and the buttons slide in
    EXPECT_EQ(coveredButtons(results), std::vector<std::string>{});
    flow().openMainMenu();
    EXPECT_EQ(banners(), 0);
}

}  // namespace levelplay
