/*
 * Carries a single interstitial from creation to disposal. The first frame starts the video ads
 * and then the load; the loaded callback sets isLoaded, which showInterstitial requires and
 * clears. The callbacks hold a Ref to the component rather than a bare pointer, so one that
 * arrives after its destruction does nothing.
 */
#include "ads/SecondaryInterstitialAds.h"

namespace ads {
using namespace engine;

SecondaryInterstitialAds* SecondaryInterstitialAds::instance() {
    // A failed search stores nothing, so the next call searches again.
    if (!instance_.get()) {
        auto* found = findObjectOfType<SecondaryInterstitialAds>();
        if (!found) return nullptr;
        keepAcrossLoads(found->object().root());
        instance_ = Ref<SecondaryInterstitialAds>(found);
    }
    return instance_.get().get();
}

void SecondaryInterstitialAds::messages(MessageTable<SecondaryInterstitialAds>& t) {
    t.on<&SecondaryInterstitialAds::exitAds>("ExitAds");
    t.on<&SecondaryInterstitialAds::showInterstitial>("ShowInterstitial");
}

void SecondaryInterstitialAds::onFirstFrame() {
    Time::setTimeScale(1);
    VideoAds::initialize(AdNetworks::id("videoGameId"), false);
    log("Start Here");
    loadInterstitial();
    Time::setTimeScale(1);
}

void SecondaryInterstitialAds::loadInterstitial() {
    log("Start Here");
    const Ref<SecondaryInterstitialAds> self(this);
    SecondaryAdCallbacks c;
    c.loaded = [self] {
        if (SecondaryInterstitialAds* s = self.get()) {
            log("Interstitial ad loaded.");
            s->isLoaded = true;
        }
    };
    c.failedToLoad = [self](const std::string& error) {
        if (self.get()) logLine("Interstitial ad failed to load with error: ", error);
    };
    c.impressionLogged = [self] {
        if (self.get()) log("Interstitial ad logged impression.");
    };
    c.clicked = [self] {
        if (self.get()) log("Interstitial ad clicked.");
    };
    // A new interstitial replaces the old one, which would otherwise stay with the network.
    SecondaryAds::dispose(interstitialAd);
    interstitialAd = SecondaryAds::createInterstitial(AdNetworks::id("secondaryInterstitialPlacement"), std::move(c));
    // The callbacks were handed over at creation, so they are in place before loading can report a
    // result.
    SecondaryAds::load(interstitialAd);
}

void SecondaryInterstitialAds::showInterstitial() {
    if (!isLoaded) return;
    SecondaryAds::show(interstitialAd);
    // Cleared so that a second ExitAds or ShowInterstitial message does not show the same
    // interstitial again.
    isLoaded = false;
}

void SecondaryInterstitialAds::onDestroy() {
    // An id of 0 means there is nothing to dispose of.
    if (interstitialAd == 0) return;
    SecondaryAds::dispose(interstitialAd);
    interstitialAd = 0;
    log("InterstitialAdTest was destroyed!");
}

}  // namespace ads
