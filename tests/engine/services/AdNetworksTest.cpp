// The stand-in ad networks: loads that finish after their latency and can fail or expire,
// callbacks that come on a later frame, full-screen ads that close only when they allow it
// and then through their button, Escape or the pad's back, and the settings file's faults.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/services/AdSystem.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60;

/// Settings with loads that take exactly `latency` s and always fill.
AdSettings sure(double latency = 1.0) {
    AdSettings s;
    // Equal minimum and maximum latencies leave nothing to chance, and an expiry of 0 lets a
    // loaded ad stay loaded.
    for (AdNetworkBehaviour* b : {&s.primary, &s.video, &s.secondary}) {
        b->minLatency = b->maxLatency = latency;
        b->fillRate = 1;
        b->expiry = 0;
    }
    // The waits in the tests below are measured against these: 3.1 s passes the close delay, 5.1 s
    // the point where a video may be skipped and 15.1 s its end.
    s.interstitialCloseDelay = 3;
    s.videoLength = 15;
    s.videoSkippableAfter = 5;
    return s;
}

class AdNetworksTest : public ::testing::Test {
protected:
    Engine engine;
    // Callbacks append here as they arrive, so comparing the whole list checks their order and
    // that nothing extra came.
    std::vector<std::string> events;

    // Time passes in whole frames: 1.1 s is 66 of them. Adding 0.5 rounds to the nearest, so a
    // product that falls just under a whole number does not lose a frame.
    void runSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }
    // The name is captured by value because the callbacks run after this call has returned.
    AdCallbacks recorder(const std::string& who) {
        AdCallbacks c;
        c.loaded = [this, who] { events.push_back(who + " loaded"); };
        c.failedToLoad = [this, who](const std::string& m) { events.push_back(who + " failed: " + m); };
        c.opened = [this, who] { events.push_back(who + " opened"); };
        c.closed = [this, who] { events.push_back(who + " closed"); };
        return c;
    }
    // The wait of 1.1 s covers a latency of 1 s, so the test must first configure the networks
    // with a latency no longer than that.
    AdId loadedInterstitial() {
        AdId ad = PrimaryAds::createInterstitial("unit", recorder("interstitial"));
        PrimaryAds::load(ad, AdRequestBuilder().build());
        runSeconds(1.1);
        // An expectation and not an assertion, since a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(PrimaryAds::isLoaded(ad));
        return ad;
    }
    // Press and release each get a frame of their own, so input that is polled once a frame sees
    // both edges.
    void tapBack() {
        ScriptedInput::keyDown(Key::Escape);
        engine.runFrame(kFrame);
        ScriptedInput::keyUp(Key::Escape);
        engine.runFrame(kFrame);
    }
};

TEST_F(AdNetworksTest, ALoadEndsAfterItsLatencyAsTheNetworkAllows) {
    struct Case {
        const char* what;
        bool enabled, available;
        double fillRate;
        const char* outcome;
    };
    // Each faulty case changes a single setting and leaves the rest good, so the message it gets
    // can come from that setting alone.
    const Case cases[] = {
        {"filled", true, true, 1.0, "ad loaded"},
        {"no fill", true, true, 0.0, "ad failed: No fill"},
        {"network down", true, false, 1.0, "ad failed: Network unavailable"},
        {"ads off", false, true, 1.0, "ad failed: Ads are turned off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings s = sure(1.0);
        s.enabled = c.enabled;
        s.primary.available = c.available;
        s.primary.fillRate = c.fillRate;
        // Configured before the ad is created and loaded, so the load runs under this case's
        // settings.
        AdNetworks::configure(s);
        events.clear();
        AdId ad = PrimaryAds::createInterstitial("unit", recorder("ad"));
        PrimaryAds::load(ad, AdRequestBuilder().build());
        // This is 54 frames of a latency of 60; the 12 frames that follow bring the total to 66. A
        // failure is held back for as long as a success.
        runSeconds(0.9);
        EXPECT_TRUE(events.empty()) << "nothing before the latency is over";
        runSeconds(0.2);
        // The whole list is compared, so a load that reported both success and failure, or
        // reported twice, would not pass.
        EXPECT_EQ(events, std::vector<std::string>{c.outcome});
        EXPECT_EQ(PrimaryAds::isLoaded(ad), std::string(c.outcome) == "ad loaded");
        PrimaryAds::destroy(ad);
    }
}

TEST_F(AdNetworksTest, ALoadedAdExpiresAndAShownOneIsUsedUp) {
    AdSettings s = sure(0.5);
    // The load takes 0.5 s. After 9 s the ad is at most 9 s old, under the limit; after 11 s it
    // has been loaded for about 10.5 s, over it.
    s.primary.expiry = 10;
    AdNetworks::configure(s);
    AdId ad = PrimaryAds::createInterstitial("unit", recorder("i"));
    PrimaryAds::load(ad, AdRequestBuilder().build());
    runSeconds(9.0);
    EXPECT_TRUE(PrimaryAds::isLoaded(ad));
    runSeconds(2.0);
    EXPECT_FALSE(PrimaryAds::isLoaded(ad)) << "expired";
    PrimaryAds::show(ad);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "an expired ad does not show";

    // An expired ad keeps its id and can be loaded again under it.
    PrimaryAds::load(ad, AdRequestBuilder().build());
    runSeconds(0.6);
    PrimaryAds::show(ad);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial);
    EXPECT_FALSE(PrimaryAds::isLoaded(ad)) << "shown once, it needs a new load";

    // Replaced while on the screen (the game requests a new one), it stays until closed.
    events.clear();
    // Destroying the ad ends its callbacks but not its place on the screen.
    PrimaryAds::destroy(ad);
    // The interstitial may be closed after 3 s; without this wait the close below would be
    // refused.
    runSeconds(3.1);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial);
    ASSERT_TRUE(AdNetworks::closeFullScreenAd());
    runSeconds(0.1);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
    // No frame ran between the show and the destroy, so an opened report still waiting for one has
    // to be dropped, as has the closed one.
    EXPECT_EQ(events, std::vector<std::string>{}) << "nothing after the ad was destroyed";
}

TEST_F(AdNetworksTest, TheVideoNetworkLoadsItsPlacementsOnceStartedAndFailsAShowOnALaterFrame) {
    AdNetworks::configure(sure(1.0));
    std::vector<AdShowResult> results;
    // The lambda refers to the local list, which therefore has to outlive the frame in which the
    // result arrives.
    VideoAds::show("rewardedVideo", [&](AdShowResult r) { results.push_back(r); });
    EXPECT_TRUE(results.empty()) << "never inside the call";
    engine.runFrame(kFrame);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Failed}) << "not started, nothing is ready";

    VideoAds::initialize("1234567", false);
    VideoAds::initialize("1234567", false);  // accepted again
    // Starting the network begins the loads but does not finish them: the latency of 1 s applies
    // here too.
    EXPECT_FALSE(VideoAds::isReady("rewardedVideo"));
    runSeconds(1.1);
    EXPECT_TRUE(VideoAds::isReady("rewardedVideo"));
    // Both placements fill without a load call for either, since the network loads the placements
    // in its settings by itself.
    EXPECT_TRUE(VideoAds::isReady("video"));
    EXPECT_FALSE(VideoAds::isReady("noSuchPlacement"));
}

TEST_F(AdNetworksTest, AVideoEndsFinishedSkippedOrFailed) {
    struct Case {
        const char* what;
        double showFailRate;
        double watchSeconds;  // before the player answers
        bool answer;          // presses close or skip
        AdShowResult result;
    };
    // The times follow from a video of 15 s that may be skipped after 5 s: closing at 15.1 s
    // counts as finished, closing at 5.1 s as skipped. With a fail rate of 1 the show fails by
    // itself, so there is nothing to answer.
    const Case cases[] = {
        {"watched to the end", 0, 15.1, true, AdShowResult::Finished},
        {"skipped", 0, 5.1, true, AdShowResult::Skipped},
        {"could not start", 1, 0.1, false, AdShowResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings s = sure(0.5);
        s.video.showFailRate = c.showFailRate;
        // The cases share one engine, so each configures the networks and starts the video network
        // again before it waits for a fresh video.
        AdNetworks::configure(s);
        VideoAds::initialize("1234567", false);
        runSeconds(0.6);
        ASSERT_TRUE(VideoAds::isReady("rewardedVideo"));
        std::vector<AdShowResult> results;
        VideoAds::show("rewardedVideo", [&](AdShowResult r) { results.push_back(r); });
        runSeconds(c.watchSeconds);
        if (c.answer) {
            EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Video);
            // Even at 15.1 s, past its end, the video waits on the screen for the player, and no
            // result is given until then.
            EXPECT_TRUE(results.empty()) << "it plays until answered";
            EXPECT_TRUE(AdNetworks::closeFullScreenAd());
            // The result is not delivered inside the closing call, so frames have to run before it
            // can be checked.
            engine.runFrame(kFrame);
            engine.runFrame(kFrame);
        }
        EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
        EXPECT_EQ(results, std::vector<AdShowResult>{c.result});
        // The wait is a little longer than the latency of 0.5 s. The reload follows a failed show
        // as well as a watched or skipped one.
        runSeconds(0.6);
        EXPECT_TRUE(VideoAds::isReady("rewardedVideo")) << "the placement loads its next video";
    }
}

TEST_F(AdNetworksTest, BackClosesAFullScreenAdOnlyOnceItLets) {
    AdNetworks::configure(sure(1.0));
    // This ad is loaded and left unshown, so the next show could wrongly fall back on it.
    loadedInterstitial();
    // Drops the loaded event of that first ad, so the list at the end covers the second one alone.
    events.clear();
    PrimaryAds::show(PrimaryAds::createInterstitial("unused", {}));  // not loaded: nothing
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);

    AdId ad = loadedInterstitial();
    PrimaryAds::show(ad);
    engine.runFrame(kFrame);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial);
    // The button exists from the start and is merely inactive, so the same pointer serves for the
    // check after the delay.
    SceneObject* close = find("Test Ad Interstitial")->findChild("CloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->activeSelf()) << "no close button at first";
    tapBack();
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial) << "back before the close button does nothing";

    // The frames already run come on top of these 3 s, which puts the ad past its close delay.
    runSeconds(3.0);
    EXPECT_TRUE(close->activeSelf());
    tapBack();
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
    EXPECT_EQ(find("Test Ad Interstitial"), nullptr) << "the creative leaves the screen";
    // One opened and one closed event show that the early press of back was not kept and acted on
    // later.
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial loaded", "interstitial opened", "interstitial closed"}));
}

TEST_F(AdNetworksTest, TheCloseButtonClosesTheInterstitialForAPointer) {
    AdNetworks::configure(sure(1.0));
    AdId ad = loadedInterstitial();
    PrimaryAds::show(ad);
    runSeconds(3.1);
    SceneObject* close = find("Test Ad Interstitial")->findChild("CloseButton");
    ASSERT_TRUE(close && close->activeInHierarchy());
    // The point is read from the button's laid-out rectangle, so the test does not depend on where
    // the button is placed.
    const Vec2 at = close->getComponent<RectTransform>()->screenRect().center();
    // A click is a press and a release over the same point, each seen in its own frame; one more
    // frame then runs before the check.
    ScriptedInput::mouseButton(0, true, at);
    engine.runFrame(kFrame);
    ScriptedInput::mouseButton(0, false, at);
    engine.runFrame(kFrame);
    engine.runFrame(kFrame);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
}

TEST_F(AdNetworksTest, ABannerShowsOnceLoadedUntilHiddenOrDestroyed) {
    AdNetworks::configure(sure(1.0));
    AdId banner = PrimaryAds::createBanner("unit", BannerSize::Standard, BannerPosition::TopRight, recorder("b"));
    // A banner needs no show call: finishing its load puts it on the screen. An interstitial waits
    // for show.
    PrimaryAds::load(banner, AdRequestBuilder().build());
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 0);
    runSeconds(1.1);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 1);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 0);
    // Hiding takes effect inside the call, as the count drops with no frame run.
    PrimaryAds::hide(banner);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopRight), 0);

    AdId medium = PrimaryAds::createBanner("unit", BannerSize::MediumRectangle, BannerPosition::TopLeft, {});
    PrimaryAds::hide(medium);  // hidden before it loads: it stays off the screen
    PrimaryAds::load(medium, AdRequestBuilder().build());
    runSeconds(1.1);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 0);
    // This banner shares the corner with the hidden one, so a count of 1 also shows that hidden
    // banners are left out.
    AdId another = PrimaryAds::createBanner("unit", BannerSize::MediumRectangle, BannerPosition::TopLeft, {});
    PrimaryAds::load(another, AdRequestBuilder().build());
    runSeconds(1.1);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 1);
    PrimaryAds::destroy(another);
    // The check for the banner's object comes after a frame, which gives its removal time to take
    // effect.
    engine.runFrame(kFrame);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 0);
    EXPECT_EQ(find("Test Ad Medium Banner"), nullptr);

    // Switching the networks off takes what they show off the screen.
    AdId last = PrimaryAds::createBanner("unit", BannerSize::Standard, BannerPosition::TopLeft, {});
    PrimaryAds::load(last, AdRequestBuilder().build());
    AdId full = PrimaryAds::createInterstitial("unit", {});
    PrimaryAds::load(full, AdRequestBuilder().build());
    runSeconds(1.1);
    PrimaryAds::show(full);
    // Both ads must be on the screen before the switch, or the checks after it would pass without
    // proving anything.
    ASSERT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 1);
    ASSERT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial);
    // Starts from the settings in force, so the master switch is the one thing that changes.
    AdSettings off = AdNetworks::settings();
    off.enabled = false;
    // Applying the settings clears the screen within the call; no frame runs before the checks.
    AdNetworks::configure(off);
    EXPECT_EQ(AdNetworks::bannersShown(BannerPosition::TopLeft), 0);
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
}

TEST(AdNetworks, TheSameSeedGivesTheSameLoadsAndTheGamesRandomIsUntouched) {
    // Frames until a banner with a random latency has loaded, and the game's next draw.
    auto once = [](uint64_t seed) {
        EngineConfig config;
        config.seed = seed;
        Engine engine(config);
        // A latency of 0 is the base for the other networks, while the primary one draws its own
        // between 0.5 and 5 s, about 30 to 300 frames.
        AdSettings s = sure(0);
        s.primary.minLatency = 0.5;
        s.primary.maxLatency = 5;
        AdNetworks::configure(s);
        AdId banner = PrimaryAds::createBanner("unit", BannerSize::Standard, BannerPosition::TopRight, {});
        PrimaryAds::load(banner, AdRequestBuilder().build());
        int frames = 0;
        // The limit of 1000 frames is well past the longest latency, so a banner that never loads
        // ends the loop instead of hanging the test.
        while (AdNetworks::bannersShown(BannerPosition::TopRight) == 0 && frames < 1000) {
            engine.runFrame(kFrame);
            ++frames;
        }
        // Drawn after the load, so a number taken by the ads from the game's source would shift
        // this value.
        return std::pair{frames, Random::value()};
    };
    const auto a = once(7), b = once(7);
    EXPECT_EQ(a, b);
    EXPECT_LT(a.first, 1000);
    // This engine loads no ads and runs no frames. Its first draw with seed 7 matches the earlier
    // one, so neither the load nor the frames used up a draw.
    Engine plain(EngineConfig{.seed = 7});
    EXPECT_EQ(Random::value(), a.second) << "the ads draw from a source of their own";
}

TEST(AdSettingsFile, AFaultyFieldIsNamedAndTheDefaultsOtherwiseHold) {
    struct Case {
        const char* json;
        const char* error;  // "" when valid
    };
    const Case cases[] = {
        {R"({"enabled": false, "video": {"fillRate": 0.5}, "ids": {"videoGameId": "1234567"}})", ""},
        {R"({"video": {"fillRate": 1.5}})", "field 'ads.video.fillRate'"},
        {R"({"primary": {"minLatency": 2, "maxLatency": 1}})", "field 'ads.primary.maxLatency'"},
        {R"({"enabled": "yes"})", "field 'ads.enabled'"},
        {R"({"ids": {"videoGameId": 1234567}})", "field 'ads.ids.videoGameId'"},
        {R"({"videoPlacment": ["video"]})", "field 'ads.videoPlacment': unknown field"},
        {R"({"secondary": {"fill": 1}})", "field 'ads.secondary.fill': unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AdSettings s;
        const std::string error = parseAdSettings(nlohmann::json::parse(c.json), s);
        // An empty expected error marks the valid case, and the values checked in this branch are
        // the ones from that case's text.
        if (*c.error == 0) {
            EXPECT_EQ(error, "");
            EXPECT_FALSE(s.enabled);
            EXPECT_EQ(s.video.fillRate, 0.5);
            EXPECT_EQ(s.primary.fillRate, 1.0) << "what the file leaves out keeps its default";
            EXPECT_EQ(s.ids.at("videoGameId"), "1234567");
        } else {
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // a prefix. The error must begin with the field's full path, while the wording after
            // it is free.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

TEST(AdSettingsFile, AFaultySectionFailsTheProjectAndRunsNoNetwork) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("highway-ads-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the engine reads it.
    std::ofstream(dir / "project.json") << R"({"scenes": ["scenes/none"], "ads": {"video": {"fillRate": 2}}})";
    EngineConfig config;
    config.contentDir = dir.string();
    {
        // The inner scope destroys the engine before its content directory is removed.
        Engine engine(config);
        // Capturing starts after the engine is built, so the message found below was logged by
        // what follows, not during start-up.
        LogCapture log;
        EXPECT_FALSE(AdNetworks::enabled()) << "no network runs on half its settings";
        // A fault in the ads section alone stops the load, and the error has to name the field.
        EXPECT_FALSE(engine.loadScene(0));
        EXPECT_TRUE(log.contains("field 'ads.video.fillRate'")) << "the scene load names the field";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
