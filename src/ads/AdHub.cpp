#include "ads/AdHub.h"

namespace ads {
void AdHub::Banner::hide() const { engine::logLine("AdHub: ", name_, ".Hide(): no ad network is connected yet"); }

AdHub* AdHub::instance() {
    if (!instance_.get()) {
        AdHub* hub = engine::findObjectOfType<AdHub>();
        if (!hub) return nullptr;
        engine::keepAcrossLoads(hub->object().root());
        instance_ = engine::Ref<AdHub>(hub);
    }
    return instance_.get().get();
}

void AdHub::showPauseAd() {
    engine::log("AdHub: __GamePausedFailedCompleted(): no ad network is connected yet");
}

void AdHub::showInterstitial() { engine::log("AdHub: ShowInterstitial(): no ad network is connected yet"); }
void AdHub::requestInterstitial() { engine::log("AdHub: RequestInterstitial(): no ad network is connected yet"); }
void AdHub::requestBanner() { engine::log("AdHub: RequestBanner(): no ad network is connected yet"); }
void AdHub::requestMediumBanner() { engine::log("AdHub: RequestMediumBanner(): no ad network is connected yet"); }

}  // namespace ads
