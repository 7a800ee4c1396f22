#pragma once
// The game's one entry point for advertising. It owns the primary network's small banner
// (top right), medium banner (top left), interstitial and shared rewarded video, and fronts
// the video network's "video" and "rewardedVideo" placements; the menus, the level flow and
// the results call it at fixed points, and the fallbacks between the two networks are
// decided here. Nothing ever waits for an ad: each call requests, shows or hides and
// returns, and the networks' callbacks only write the log.
//
// The hub is found in the loaded scene on first use and kept across scene loads from then
// on; a hub in a later scene still starts up, but instance() keeps the first.

#include "platform/ads.h"
#include "platform/engine.h"

namespace ads {
class AdHub : public engine::Component {
public:
    /// A banner of the primary ad network, held by the hub. Callers hide it; only the
    /// hub's next request of the same banner replaces (destroys) it.
    class Banner {
    public:
        explicit Banner(const char* name) : name_(name) {}
        /// Takes the banner off the screen; nothing when it was never requested.
        void hide() const;
        /// The banner's ad object; 0 before its first request.
        engine::AdId ad() const { return ad_; }

    private:
        friend class AdHub;
        const char* name_;
        engine::AdId ad_ = 0;
    };

    /// Small banner at the top right.
    Banner bannerView{"bannerView"};
    /// Medium-rectangle banner at the top left.
    Banner bannerViewMedium{"bannerViewMedium"};
    /// The primary network's interstitial; 0 before the first request.
    engine::AdId interstitial = 0;

    /// The shared hub: found in the loaded scene on first use and kept alive across scene
    /// loads from then on; nullptr while no scene has had one.
    static AdHub* instance();

    /// Replaces the interstitial with a new one and starts loading it.
    void requestInterstitial();
    /// Starts loading the primary network's rewarded video.
    void requestRewardBasedVideo();
    /// Replaces the small banner with a new one at the top right and starts loading it.
    void requestBanner();
    /// Replaces the medium banner with a new one at the top left and starts loading it.
    void requestMediumBanner();
    /// Shows the interstitial when it has loaded; otherwise requests a new one.
    void showInterstitial();
    /// Shows the primary rewarded video when it has loaded; otherwise requests it.
    void showRewardBasedVideo();
    /// A rewarded video from whichever network has one, the video network first; writes
    /// "RewardedVideoPlay" 1 when one starts, 0 (and requests one) when none is ready.
    void showRewardedVideosAll();
    /// The ad shown when the game pauses and when a results panel opens: both banners, then
    /// the video network's plain video, else the interstitial, else a new interstitial.
    void showPauseAd();
    /// A second chance for the first interstitial, one second after start-up.
    void oneSecondRequest();
    /// One pass over every format, for checking an ad account.
    void showAllFormats();
    /// The targeting every primary-network load carries.
    static engine::AdRequest createAdRequest();

    static void messages(engine::MessageTable<AdHub>& t);
    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;

private:
    void requestBannerInto(Banner& banner, engine::BannerSize size, engine::BannerPosition position, const char* unit);
    engine::AdCallbacks bannerHandlers();
    engine::AdCallbacks interstitialHandlers();
    engine::RewardedAdCallbacks rewardedHandlers();
    static void initializeVideoNetwork();

    static inline engine::ClassField<engine::Ref<AdHub>> instance_{};
};

}  // namespace ads
