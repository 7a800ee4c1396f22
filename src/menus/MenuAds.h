#pragma once
// The ad calls of the menu screens, through the shared ad hub and the secondary network's
// interstitial; nothing when the scene has neither.

#include "ads/AdHub.h"
#include "ads/SecondaryInterstitialAds.h"

namespace menus::menu_ads {

inline void showInterstitial() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->showInterstitial();
}
inline void requestInterstitial() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->requestInterstitial();
}
inline void requestBanner() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->requestBanner();
}
inline void requestMediumBanner() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->requestMediumBanner();
}
inline void hideBanner() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->bannerView.hide();
}
inline void hideMediumBanner() {
    if (ads::AdHub* hub = ads::AdHub::instance()) hub->bannerViewMedium.hide();
}
/// The secondary network's interstitial (the exit question's).
inline void showSecondaryInterstitial() {
    if (ads::SecondaryInterstitialAds* secondary = ads::SecondaryInterstitialAds::instance()) secondary->showInterstitial();
}

}  // namespace menus::menu_ads
