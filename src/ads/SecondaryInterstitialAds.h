#pragma once
// A second, independent interstitial from the secondary ad network, shown when the main
// menu opens its exit panel. It loads one interstitial when it starts and shows it at most
// once: nothing loads another afterwards, and a failed load stays failed.

#include "platform/ads.h"
#include "platform/engine.h"

namespace ads {
class SecondaryInterstitialAds : public engine::Component {
public:
    /// The interstitial of the last LoadInterstitial; 0 before it.
    engine::AdId interstitialAd = 0;
    /// The network has reported the interstitial loaded and it has not been shown yet.
    bool isLoaded = false;

    /// The shared component: found in the loaded scene on first use and kept alive across
    /// scene loads from then on; nullptr while no scene has had one.
    static SecondaryInterstitialAds* instance();

    /// Creates the interstitial and starts loading it.
    void loadInterstitial();
    /// Shows the interstitial once it has loaded; nothing otherwise.
    void showInterstitial();
    /// The same as showInterstitial, for an on-screen button.
    void exitAds() { showInterstitial(); }

    static void messages(engine::MessageTable<SecondaryInterstitialAds>& t);
    void onFirstFrame() override;
    void onDestroy() override;

private:
    static inline engine::ClassField<engine::Ref<SecondaryInterstitialAds>> instance_{};
};

}  // namespace ads
