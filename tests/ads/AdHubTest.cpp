// The ad hub against the platform's stand-in networks: the fallback order of the pause and
// results ad and of the rewarded video, the start-up's loads and the second chance for the
// first interstitial, the log lines of the video results, and the hub that is kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "ads/AdHub.h"
#include "app/ComponentRegistry.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace ads {
using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

/// Settings whose loads take 0.5 s and fill as asked.
AdSettings networks(bool videoFills, bool primaryFills) {
    // A copy, so nothing changes for the networks until a test hands the result to
    // AdNetworks::configure.
    AdSettings s = AdNetworks::settings();
    for (AdNetworkBehaviour* b : {&s.primary, &s.video, &s.secondary}) {
        // Equal bounds take the chance out of the latency: each load ends after 0.5 s, so a wait
        // of 0.6 s sees its outcome.
        b->minLatency = b->maxLatency = 0.5;
        b->expiry = 0;
        b->showFailRate = 0;
        b->available = true;
    }
    // A rate of 1 or 0 makes the fill certain instead of a draw. The secondary network's rate
    // stays as it was.
    s.video.fillRate = videoFills ? 1 : 0;
    s.primary.fillRate = primaryFills ? 1 : 0;
    s.enabled = true;
    return s;
}

class AdHubTest : public ::testing::Test {
protected:
    AdHubTest() { app::registerGameComponents(); }
    // Declared before the engine and so destroyed after it: the engine still has the temporary
    // prefs while it shuts down.
    testsupport::TempPrefs prefs;
    /// A fresh engine for each case: the networks keep what they loaded for the whole run.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    // Outlives restart(), which swaps only the engine, so a test that looks for the lines of one
    // case has to clear it first.
    LogCapture log;

    void restart() {
        // The old engine goes before the new one is made; a plain assignment would build the
        // second while the first still lives.
        engine.reset();
        engine = std::make_unique<Engine>();
    }

    AdHub& startHub(const AdSettings& settings) {
        // The networks are set before the hub exists, because the hub requests its first
        // interstitial while it is being added.
        AdNetworks::configure(settings);
        AdHub& hub = *createObject("AdHub").addComponent<AdHub>();
        EXPECT_EQ(AdHub::instance(), &hub);
        runSeconds(1.0);  // every first load has ended
        return hub;
    }
    void runSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under a whole number
        // loses none: 0.1 s is 6 frames, 0.6 s is 36.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine->runFrame(kFrame);
    }
    static int banners() {
        return AdNetworks::bannersShown(BannerPosition::TopLeft) + AdNetworks::bannersShown(BannerPosition::TopRight);
    }
};

}  // namespace

// Each row takes away what the row before it showed, so the three together prove the order and not
// just that something appears.
TEST_F(AdHubTest, ThePauseAdFallsBackFromTheVideoToTheInterstitialToANewRequest) {
    struct Case {
        const char* what;
        bool videoFills, primaryFills;
        ShownAd shown;
        int bannersAfter;  // once loaded
    };
    const Case cases[] = {
        {"the video placement ready", true, true, ShownAd::Video, 2},
        {"only the interstitial ready", false, true, ShownAd::Interstitial, 2},
        {"nothing ready", false, false, ShownAd::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        AdHub& hub = startHub(networks(c.videoFills, c.primaryFills));
        const AdId interstitialBefore = hub.interstitial;
        // Drops the lines of the start-up, so the checks below see only what is logged from
        // showPauseAd on.
        log.clear();
        hub.showPauseAd();
        EXPECT_EQ(AdNetworks::fullScreenAd(), c.shown);
        // The ids are there as soon as the call returns, even when no fill will follow; the
        // banners count as shown only after their load.
        EXPECT_NE(hub.bannerView.ad(), 0u) << "both banners are requested whatever shows";
        EXPECT_NE(hub.bannerViewMedium.ad(), 0u);
        if (c.shown == ShownAd::Video) {
            EXPECT_TRUE(PrimaryAds::isLoaded(hub.interstitial)) << "the interstitial stays loaded for later";
        }
        if (c.shown == ShownAd::None) {
            EXPECT_NE(hub.interstitial, interstitialBefore) << "a new interstitial is requested";
        }
        // Six frames more than the 0.5 s load. Banners follow the primary network's fill, not the
        // video's, so the second row still gets both.
        runSeconds(0.6);
        EXPECT_EQ(banners(), c.bannersAfter);
        if (!c.primaryFills) {
            EXPECT_TRUE(log.contains("HandleFailedToReceiveAd event received with message: No fill"));
        }
        // Closing what showed leaves the screen to the game.
        runSeconds(16);
        // After 16 s a video counts as shown in full. The return value goes unchecked because the
        // last row has nothing to close.
        AdNetworks::closeFullScreenAd();
        runSeconds(0.1);
        EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
        if (c.shown == ShownAd::Video) {
            EXPECT_TRUE(log.contains("TQRW The ad Video was successfully shown."));
        }
        if (c.shown == ShownAd::Interstitial) {
            EXPECT_TRUE(log.contains("HandleInterstitialClosed event received"));
        }
    }
}

TEST_F(AdHubTest, TheRewardedVideoComesFromTheVideoNetworkFirstThenThePrimary) {
    struct Case {
        const char* what;
        bool videoFills, primaryFills;
        ShownAd shown;
        int playFlag;
    };
    const Case cases[] = {
        {"the video network's", true, true, ShownAd::Video, 1},
        {"the primary network's", false, true, ShownAd::RewardedVideo, 1},
        {"none", false, false, ShownAd::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        AdHub& hub = startHub(networks(c.videoFills, c.primaryFills));
        // Neither 1 nor 0, so the check below proves that the call itself wrote the flag, also
        // when it writes 0 because nothing can show.
        Prefs::setInt("RewardedVideoPlay", 7);
        log.clear();
        hub.showRewardedVideosAll();
        EXPECT_EQ(AdNetworks::fullScreenAd(), c.shown);
        EXPECT_EQ(Prefs::getInt("RewardedVideoPlay", -1), c.playFlag);
        // Long enough for a video to reach its end, and in the last row for the renewed request to
        // fail after its 0.5 s.
        runSeconds(16);
        AdNetworks::closeFullScreenAd();
        runSeconds(0.1);
        if (c.shown == ShownAd::Video) {
            EXPECT_TRUE(log.contains("TQRW The ad Rewarded was successfully shown."));
        }
        if (c.shown == ShownAd::RewardedVideo) {
            EXPECT_TRUE(log.contains("HandleRewardBasedVideoRewarded event received for 1 coins"));
        }
        if (c.shown == ShownAd::None) {
            EXPECT_TRUE(log.contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"))
                << "the primary rewarded video is requested again";
        }
    }
}

TEST_F(AdHubTest, AVideoSkippedOrFailedIsOnlyLogged) {
    AdHub& hub = startHub(networks(true, true));
    hub.showPauseAd();
    // Late enough that the video can be closed, too early for its end, so closing it reports a
    // skip.
    runSeconds(5.1);
    ASSERT_TRUE(AdNetworks::closeFullScreenAd());
    runSeconds(0.1);
    EXPECT_TRUE(log.contains("TQRW The ad Video was skipped before reaching the end."));

    AdSettings failing = networks(true, true);
    // The video still fills and so is ready, but fails on being shown. The hub has chosen it by
    // then and does not fall back: the screen stays empty although the interstitial could fill.
    failing.video.showFailRate = 1;
    AdNetworks::configure(failing);
    runSeconds(1);
    hub.showPauseAd();
    runSeconds(0.1);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
    EXPECT_TRUE(log.contains("TQRW The ad Video failed to be shown."));
}

TEST_F(AdHubTest, StartUpLoadsEveryFormatAndASecondHubLeavesTheFirstShared) {
    AdSettings s = networks(true, false);
    // Not startHub(), which would run a whole second first: the first interstitial's id has to be
    // read before the hub replaces it.
    AdNetworks::configure(s);
    AdHub& first = *createObject("AdHub").addComponent<AdHub>();
    EXPECT_TRUE(VideoAds::isInitialized());
    const AdId firstInterstitial = first.interstitial;
    EXPECT_NE(firstInterstitial, 0u);
    ASSERT_EQ(AdHub::instance(), &first);
    // Passes both the failed load at 0.5 s and the one-second mark at which the hub asks again.
    runSeconds(1.1);
    EXPECT_TRUE(log.contains("HandleInterstitialFailedToLoad event received with message: No fill"));
    EXPECT_NE(first.interstitial, firstInterstitial) << "not loaded after a second: requested again";

    AdHub& second = *createObject("AdHub").addComponent<AdHub>();
    EXPECT_NE(second.interstitial, 0u) << "the second one still starts up";
    EXPECT_EQ(AdHub::instance(), &first);
    // A hub that goes takes its banners off the screen with it.
    AdNetworks::configure(networks(true, true));
    second.requestBanner();
    runSeconds(0.6);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 1);
    destroy(&second.object());
    runSeconds(0.1);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 0);
    // Removes what the second hub's loads logged, so the line below can come only from the first
    // hub's new request.
    log.clear();
    first.requestRewardBasedVideo();
    runSeconds(0.6);
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoLoaded event received")) << "the shared hub hears the video again";
}

TEST_F(AdHubTest, HidingABannerThatWasNeverRequestedDoesNothing) {
    AdHub& hub = startHub(networks(true, true));
    hub.bannerView.hide();
    hub.bannerViewMedium.hide();
    hub.requestBanner();
    hub.requestBanner();  // replaces the first
    runSeconds(0.6);
    // One and not two: the second request took the first banner's place.
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 1);
    hub.bannerView.hide();
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 0);
}

TEST(AdHubRequest, EveryLoadCarriesTheGamesTargeting) {
    Engine engine;
    const AdRequest r = AdHub::createAdRequest();
    // Stops the test here on a wrong size, since the next line reads the second element.
    ASSERT_EQ(r.testDevices.size(), 2u);
    EXPECT_EQ(r.testDevices[1], AdNetworks::id("primaryTestDevice"));
    EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
    EXPECT_EQ(r.gender, AdGender::Male);
    EXPECT_EQ(std::tie(r.birthYear, r.birthMonth, r.birthDay), std::make_tuple(1985, 1, 1));
    EXPECT_FALSE(r.childDirected);
    EXPECT_EQ(r.extras, (std::vector<std::pair<std::string, std::string>>{{"color_bg", "9B30FF"}}));
}

}  // namespace ads
