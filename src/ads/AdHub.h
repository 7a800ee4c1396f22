#pragma once
// The game's one entry point for advertising. No ad network client is connected yet: the
// calls the game makes at its fixed points are accepted here and only logged, so callers
// stay as they will be once the networks are wired in.

#include "platform/engine.h"

namespace ads {
class AdHub : public engine::Component {
public:
    /// A banner of the primary ad network.
    class Banner {
    public:
        explicit Banner(const char* name) : name_(name) {}
        void hide() const;

    private:
        const char* name_;
    };

    /// Small banner at the top right.
    Banner bannerView{"bannerView"};
    /// Medium-rectangle banner at the top left.
    Banner bannerViewMedium{"bannerViewMedium"};

    /// The shared hub: found in the loaded scene on first use and kept alive across scene
    /// loads from then on; nullptr while no scene has had one.
    static AdHub* instance();

    /// The ad shown when the game pauses and when a results panel opens.
    void showPauseAd();
    /// Shows the full-screen interstitial when one is loaded, else asks for a new one.
    void showInterstitial();
    /// Asks the network for a new interstitial.
    void requestInterstitial();
    /// Asks for a new small banner (replacing bannerView) and a new medium banner.
    void requestBanner();
    void requestMediumBanner();

private:
    static inline engine::ClassField<engine::Ref<AdHub>> instance_{};
};

}  // namespace ads
