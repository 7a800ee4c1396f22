// The menu screens' ads: the banners come up and go at the panel changes that ask for
// them, and the exit question's secondary interstitial shows only once it has loaded.

#include <functional>

#include "menus/MenuAds.h"
#include "menus/MenuFixture.h"

namespace menus {
using namespace engine;

class MenuAds : public MenuTest {
protected:
    MenuAds() {
        AdSettings sure = AdNetworks::settings();
        sure.enabled = true;
        for (AdNetworkBehaviour* n : {&sure.primary, &sure.secondary}) {
            n->fillRate = 1;
            n->available = true;
            n->minLatency = n->maxLatency = 1.0;
        }
        // Past the menu's opening, so the exit question can come before it has loaded.
        sure.secondary.minLatency = sure.secondary.maxLatency = 3.0;
        sure.secondary.showFailRate = 0;
        AdNetworks::configure(sure);
    }
    /// Lets loads finish (and ads that show themselves come up).
    void settle() { engine.runFrames(60 * 2); }
    static int banners() { return AdNetworks::bannersShown(BannerPosition::TopRight); }
    static int mediumBanners() { return AdNetworks::bannersShown(BannerPosition::TopLeft); }
};

TEST_F(MenuAds, BannersFollowThePanelChanges) {
    struct Case {
        const char* what;
        std::function<void()> before;  // brings the menu to where the change starts
        std::function<void()> change;
        int banner, medium;            // banners on the screen after it
    };
    const Case cases[] = {
        {"the exit question opens", [] {}, [] { back().onClick(); }, 1, 1},
        {"its \"no\" closes it", [] { back().onClick(); }, [] { back().no(); }, 0, 0},
        {"the back key closes it", [] { back().onClick(); }, [] { back().onClick(); }, 0, 0},
        {"car selection goes on to the settings", [] { menu().chain.showOnly(PanelChain::CarSelection); },
         [] { menu().nextFromCarSelection(); }, 1, 0},
        {"the settings go back to car selection", [] { menu().nextFromCarSelection(); }, [] { back().onClick(); }, 0, 0},
        {"the settings go on to the level", [] { menu().nextFromCarSelection(); }, [] { menu().nextFromSettings(); }, 0, 0},
    };
    openMenu();
    settle();
    ASSERT_EQ(banners() + mediumBanners(), 0) << "the menu opens without banners";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu().chain.showOnly(PanelChain::Main);
        c.before();
        settle();
        if (AdNetworks::fullScreenAd() != ShownAd::None) {
            for (int i = 0; i < 60 * 10 && !AdNetworks::canCloseFullScreenAd(); ++i) engine.runFrame();
            ASSERT_TRUE(AdNetworks::closeFullScreenAd());
            engine.runFrames(2);
        }
        c.change();
        settle();
        EXPECT_EQ(banners(), c.banner);
        EXPECT_EQ(mediumBanners(), c.medium);
        menu_ads::hideBanner();
        menu_ads::hideMediumBanner();
    }
}

TEST_F(MenuAds, TheExitQuestionShowsTheSecondaryInterstitialOnlyOnceLoaded) {
    openMenu();  // well under the secondary network's load time
    ASSERT_EQ(AdNetworks::fullScreenAd(), ShownAd::None);
    back().onClick();
    ASSERT_EQ(panelsUp(), "ExitPanel");
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "nothing loaded yet, nothing shown";
    back().no();
    settle();
    back().onClick();
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::SecondaryInterstitial) << "loaded by now";
}

}  // namespace menus
