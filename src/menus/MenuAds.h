#pragma once
// The ad calls of the menu screens, through the shared ad hub; nothing when the scene
// has no hub.

#include "ads/AdHub.h"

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

}  // namespace menus::menu_ads
