// The secondary network's interstitial: one load at start-up, shown once it has loaded and
// only once, never after a failed load.

#include <gtest/gtest.h>

#include "ads/SecondaryInterstitialAds.h"
#include "app/ComponentRegistry.h"
#include "platform/ads.h"
#include "platform/engine.h"

namespace ads {
using namespace engine;

TEST(SecondaryInterstitialAds, ShowsItsOneInterstitialOnceItHasLoaded) {
    struct Case {
        const char* what;
        double fillRate;
        bool shown;  // on the opening after the load
    };
    for (const Case c : {Case{"filled", 1.0, true}, Case{"no fill", 0.0, false}}) {
        SCOPED_TRACE(c.what);
        app::registerGameComponents();
        Engine engine;
        LogCapture log;
        AdSettings s = AdNetworks::settings();
        s.enabled = true;
        s.secondary.fillRate = c.fillRate;
        // A fixed second, so the load is still under way after the single frame below and the
        // first showInterstitial() comes too early in both cases.
        s.secondary.minLatency = s.secondary.maxLatency = 1.0;
        s.secondary.available = true;
        s.secondary.showFailRate = 0;
        AdNetworks::configure(s);
        SceneObject& o = createObject("SecondaryInterstitialAds");
        o.addComponent<SecondaryInterstitialAds>();
        engine.runFrame();
        SecondaryInterstitialAds& ads = *SecondaryInterstitialAds::instance();
        EXPECT_TRUE(log.contains("Start Here"));

        ads.showInterstitial();  // the exit panel opened before the load ended
        EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
        // At 60 frames a second this is about 1.17 s, just past the end of the load.
        engine.runFrames(70);
        EXPECT_EQ(ads.isLoaded, c.shown);
        ads.showInterstitial();
        EXPECT_EQ(AdNetworks::fullScreenAd(), c.shown ? ShownAd::SecondaryInterstitial : ShownAd::None);
        // False either way: showing uses the interstitial up, and without a fill it never became
        // true.
        EXPECT_FALSE(ads.isLoaded);
        if (c.shown) {
            EXPECT_TRUE(log.contains("Interstitial ad loaded."));
            // The impression is logged on a frame after the show, not in the call.
            engine.runFrame();
            EXPECT_TRUE(log.contains("Interstitial ad logged impression."));
            engine.runFrames(200);
            // The ad has to be off the screen, or the check after exitAds() would find this one
            // instead of a second.
            ASSERT_TRUE(AdNetworks::closeFullScreenAd());
            engine.runFrames(2);
        } else {
            EXPECT_TRUE(log.contains("Interstitial ad failed to load with error: No fill"));
        }
        ads.exitAds();  // a second opening
        EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "at most one show per start-up";
        // Over three times the load's second, so a reload started by the show, the closing or
        // exitAds() would have ended by now.
        engine.runFrames(200);
        EXPECT_FALSE(ads.isLoaded) << "nothing loads another";
        destroy(&o);
        engine.runFrame();
        EXPECT_TRUE(log.contains("InterstitialAdTest was destroyed!"));
    }
}

}  // namespace ads
