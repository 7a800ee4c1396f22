/*
 * Puts interstitials, banners and rewarded videos from two ad networks on the screen, choosing at
 * each call between showing what has loaded and requesting a new one. Start-up requests an
 * interstitial and a rewarded video, so later show calls may find them ready; a show that finds
 * nothing ready turns into a request and returns. Each hub holds the ids of its own banners and
 * interstitial, with 0 meaning none, while the rewarded video and its callbacks are shared by all
 * hubs. Callbacks hold a reference to their hub and check it before logging.
 */
#include "ads/AdHub.h"

#include "ads/VideoAdNetwork.h"
#include "platform/prefs.h"

namespace ads {
using namespace engine;

namespace {

constexpr const char* kPlayFlag = "RewardedVideoPlay";
// Each placement constant goes both to the readiness check and to the show call, so the video
// shown is the one that was checked.
constexpr const char* kVideoPlacement = "video";
constexpr const char* kRewardedPlacement = "rewardedVideo";
/// Game seconds after start-up of the second chance for the first interstitial.
constexpr double kSecondRequestDelay = 1.0;
/// The simulator's marker among the test devices of every request.
constexpr const char* kSimulatorDevice = "SIMULATOR";

/// Callbacks may come after the hub has gone (a later scene's hub dies with its scene):
/// they then have no one to log for, and say nothing.
template <class F>
auto guarded(Ref<AdHub> hub, F f) {
    // Copies of the reference and of the function live in the returned callback, so it does not
    // depend on the caller's locals. The hub is checked at each call, not when the callback is
    // made.
    return [hub, f](auto&&... args) {
        if (hub.get()) f(args...);
    };
}

// There is no default case: a new ShowResult value would log nothing until it gets a case here, in
// logRewardedResult too.
void logVideoResult(VideoAdNetwork::ShowResult result) {
    switch (result) {
        case VideoAdNetwork::ShowResult::Failed: log("TQRW The ad Video failed to be shown."); break;
        case VideoAdNetwork::ShowResult::Skipped: log("TQRW The ad Video was skipped before reaching the end."); break;
        case VideoAdNetwork::ShowResult::Finished: log("TQRW The ad Video was successfully shown."); break;
    }
}

void logRewardedResult(VideoAdNetwork::ShowResult result) {
    switch (result) {
        case VideoAdNetwork::ShowResult::Failed: log("TQRW The ad  failed to be shown."); break;
        case VideoAdNetwork::ShowResult::Skipped:
            log("TQRW The ad Rewarded was skipped before reaching the end.");
            break;
        case VideoAdNetwork::ShowResult::Finished: log("TQRW The ad Rewarded was successfully shown."); break;
    }
}

}  // namespace

// The id stays set after hiding, so the banner can still be destroyed by the next request or by
// onDestroy.
void AdHub::Banner::hide() const {
    if (ad_ != 0) PrimaryAds::hide(ad_);
}

AdHub* AdHub::instance() {
    // A failed search is not remembered: each call searches again until a scene has a hub. The
    // same search runs if the kept hub has been destroyed, since the reference then yields null.
    if (!instance_.get()) {
        AdHub* hub = findObjectOfType<AdHub>();
        if (!hub) return nullptr;
        // Keeps the whole hierarchy from its root, as the hub may sit on a child object.
        keepAcrossLoads(hub->object().root());
        instance_ = Ref<AdHub>(hub);
    }
    return instance_.get().get();
}

// Senders depend on these strings, not on the method names, and the two can differ:
// "AdsShowAllSchemes" runs showAllFormats. A method can be renamed freely, but changing a string
// cuts off its senders.
void AdHub::messages(MessageTable<AdHub>& t) {
    t.on<&AdHub::showRewardedVideosAll>("ShowRewardedVideosAll");
    t.on<&AdHub::showAllFormats>("AdsShowAllSchemes");
    t.on<&AdHub::showInterstitial>("ShowInterstitial");
    t.on<&AdHub::showRewardBasedVideo>("ShowRewardBasedVideo");
    t.on<&AdHub::requestBanner>("RequestBanner");
    t.on<&AdHub::requestMediumBanner>("RequestMediumBanner");
}

// ---- Start-up -------------------------------------------------------------------------------

void AdHub::onCreate() {
    requestInterstitial();
    initializeVideoNetwork();
    PrimaryAds::setPauseInBackground(true);
    PrimaryAds::initialize(AdNetworks::id("primaryAppId"));
    // Set before the rewarded request below, so that load's events already reach this hub. A later
    // hub starting up takes the callbacks over in the same way, until its onDestroy hands them
    // back.
    PrimaryAds::setRewardedCallbacks(rewardedHandlers());
    requestRewardBasedVideo();
    invoke(&AdHub::oneSecondRequest, kSecondRequestDelay);
}

// onCreate makes the same call, so the video network is initialized repeatedly with the same
// arguments.
void AdHub::onEnable() { initializeVideoNetwork(); }

void AdHub::onDestroy() {
    // A hub that goes (one of a later scene) takes its ads with it, so no banner of
    // its stays on the screen with nobody left to hide it.
    PrimaryAds::destroy(bannerView.ad_);
    PrimaryAds::destroy(bannerViewMedium.ad_);
    PrimaryAds::destroy(interstitial);
    // The rewarded video is one object for the whole game: its events go back to the
    // shared hub when a later one that took them goes.
    if (AdHub* shared = instance_.get().get(); shared && shared != this)
        PrimaryAds::setRewardedCallbacks(shared->rewardedHandlers());
}

void AdHub::initializeVideoNetwork() { VideoAds::initialize(AdNetworks::id("videoGameId"), false); }

AdRequest AdHub::createAdRequest() {
    return AdRequestBuilder()
        .addTestDevice(kSimulatorDevice)
        .addTestDevice(AdNetworks::id("primaryTestDevice"))
        .addKeyword("game")
        .setGender(AdGender::Male)
        .setBirthday(1985, 1, 1)
        .tagForChildDirectedTreatment(false)
        .addExtra("color_bg", "9B30FF")
        .build();
}

// ---- Requests --------------------------------------------------------------------------------

void AdHub::requestInterstitial() {
    // The id is still 0 at the first request, so destroy is also called with 0.
    PrimaryAds::destroy(interstitial);
    interstitial = PrimaryAds::createInterstitial(AdNetworks::id("primaryInterstitialUnit"), interstitialHandlers());
    PrimaryAds::load(interstitial, createAdRequest());
}

void AdHub::requestRewardBasedVideo() {
    PrimaryAds::loadRewarded(createAdRequest(), AdNetworks::id("primaryRewardedVideoUnit"));
}

// Here unit is a key looked up through AdNetworks::id, not the unit id itself. The old banner must
// be destroyed before its id is overwritten; otherwise it could stay on the screen with no id left
// to hide it by.
void AdHub::requestBannerInto(Banner& banner, BannerSize size, BannerPosition position, const char* unit) {
    PrimaryAds::destroy(banner.ad_);
    banner.ad_ = PrimaryAds::createBanner(AdNetworks::id(unit), size, position, bannerHandlers());
    PrimaryAds::load(banner.ad_, createAdRequest());
}

void AdHub::requestBanner() {
    requestBannerInto(bannerView, BannerSize::Standard, BannerPosition::TopRight, "primaryBannerUnit");
}

void AdHub::requestMediumBanner() {
    requestBannerInto(bannerViewMedium, BannerSize::MediumRectangle, BannerPosition::TopLeft, "primaryMediumBannerUnit");
}

// ---- Shows -----------------------------------------------------------------------------------

void AdHub::showInterstitial() {
    if (PrimaryAds::isLoaded(interstitial))
        PrimaryAds::show(interstitial);
    else
        requestInterstitial();
}

void AdHub::showRewardBasedVideo() {
    if (PrimaryAds::isRewardedLoaded())
        PrimaryAds::showRewarded();
    else
        requestRewardBasedVideo();
}

void AdHub::showRewardedVideosAll() {
    log("ShowRewardedVideosAll: looking for a rewarded video");
    if (VideoAdNetwork::isVideoReady(kRewardedPlacement)) {
        VideoAdNetwork::showVideo(kRewardedPlacement, guarded(Ref<AdHub>(this), logRewardedResult));
        // Written as soon as the show call returns, not when the video ends: a video that is then
        // skipped or fails still leaves 1.
        Prefs::setInt(kPlayFlag, 1);
        log("ShowRewardedVideosAll: the video network's rewarded video is showing");
        return;
    }
    if (PrimaryAds::isRewardedLoaded()) {
        PrimaryAds::showRewarded();
        log("ShowRewardedVideosAll: the primary network's rewarded video is showing");
        Prefs::setInt(kPlayFlag, 1);
        return;
    }
    log("ShowRewardedVideosAll: no rewarded video is ready; requesting one");
    Prefs::setInt(kPlayFlag, 0);
    requestRewardBasedVideo();
}

void AdHub::showPauseAd() {
    // The banners always come from the shared hub, whichever hub was asked.
    AdHub* shared = instance();
    // Without a shared hub, this one requests the banners itself.
    if (!shared) shared = this;
    shared->requestMediumBanner();
    shared->requestBanner();
    if (VideoAdNetwork::isVideoReady(kVideoPlacement)) {
        VideoAdNetwork::showVideo(kVideoPlacement, guarded(Ref<AdHub>(this), logVideoResult));
        return;
    }
    // Unlike the banners, the interstitial checked, shown or requested here belongs to the hub
    // that was called.
    if (PrimaryAds::isLoaded(interstitial)) {
        PrimaryAds::show(interstitial);
        return;
    }
    requestInterstitial();
}

void AdHub::oneSecondRequest() {
    // Not loaded covers a failed load and one still under way; either is replaced by a new
    // request.
    if (!PrimaryAds::isLoaded(interstitial)) requestInterstitial();
}

void AdHub::showAllFormats() {
    requestBanner();
    PrimaryAds::destroy(bannerView.ad_);
    // Back to 0, so hide() does nothing and the next request does not destroy the same id twice.
    bannerView.ad_ = 0;
    requestMediumBanner();
    PrimaryAds::destroy(bannerViewMedium.ad_);
    bannerViewMedium.ad_ = 0;
    requestInterstitial();
    // Shows the interstitial just requested if it is already loaded; otherwise this replaces it
    // with another request.
    showInterstitial();
    PrimaryAds::destroy(interstitial);
    interstitial = 0;
    requestRewardBasedVideo();
    showRewardBasedVideo();
}

// ---- Network callbacks: they only write the log ------------------------------------------------

AdCallbacks AdHub::bannerHandlers() {
    const Ref<AdHub> hub(this);
    AdCallbacks c;
    c.loaded = guarded(hub, [] { log("HandleAdLoaded event received"); });
    c.failedToLoad = guarded(hub, [](const std::string& message) {
        logLine("HandleFailedToReceiveAd event received with message: ", message);
    });
    c.opened = guarded(hub, [] { log("HandleAdOpened event received"); });
    c.closed = guarded(hub, [] { log("HandleAdClosed event received"); });
    c.leftApplication = guarded(hub, [] { log("HandleAdLeftApplication event received"); });
    return c;
}

AdCallbacks AdHub::interstitialHandlers() {
    const Ref<AdHub> hub(this);
    AdCallbacks c;
    c.loaded = guarded(hub, [] { log("HandleInterstitialLoaded event received"); });
    c.failedToLoad = guarded(hub, [](const std::string& message) {
        logLine("HandleInterstitialFailedToLoad event received with message: ", message);
    });
    c.opened = guarded(hub, [] { log("HandleInterstitialOpened event received"); });
    c.closed = guarded(hub, [] { log("HandleInterstitialClosed event received"); });
    c.leftApplication = guarded(hub, [] { log("HandleInterstitialLeftApplication event received"); });
    return c;
}

RewardedAdCallbacks AdHub::rewardedHandlers() {
    const Ref<AdHub> hub(this);
    RewardedAdCallbacks c;
    c.loaded = guarded(hub, [] { log("HandleRewardBasedVideoLoaded event received"); });
    c.failedToLoad = guarded(hub, [](const std::string& message) {
        logLine("HandleRewardBasedVideoFailedToLoad event received with message: ", message);
    });
    c.opened = guarded(hub, [] { log("HandleRewardBasedVideoOpened event received"); });
    c.started = guarded(hub, [] { log("HandleRewardBasedVideoStarted event received"); });
    c.closed = guarded(hub, [] { log("HandleRewardBasedVideoClosed event received"); });
    // The amount is logged before the type: type "coins" with amount 10 ends the line in "10
    // coins". Nothing is granted to the player here.
    c.rewarded = guarded(hub, [](const std::string& type, double amount) {
        logLine("HandleRewardBasedVideoRewarded event received for ", amount, " ", type);
    });
    c.leftApplication = guarded(hub, [] { log("HandleRewardBasedVideoLeftApplication event received"); });
    return c;
}

}  // namespace ads
