#pragma once
// The stand-in ad networks as an engine system. Loads are timers on the engine's real-time
// clock with a fill drawn from a random source of their own (seeded from the run's seed, so
// the game's own random sequence is untouched by ads); callbacks are queued and delivered at
// the start of the next frame. A shown full-screen ad owns Escape and the pad's back button
// until it is closed, and closes at the end of the frame so the key reaches nothing else.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/services/AdCreatives.h"
#include "platform/ads.h"

namespace engine {

class AdSystem : public EngineSystem {
public:
    explicit AdSystem(uint64_t seed);

    void beginFrame(double realSeconds) override;
    void endFrame() override;

    AdSettings settings;
    /// Replaces the settings; switched off, whatever the networks show leaves the screen.
    void configure(const AdSettings& s);

    // ---- Primary network -----------------------------------------------------------------
    AdId createBanner(const std::string& unitId, BannerSize size, BannerPosition position, AdCallbacks callbacks);
    AdId createInterstitial(const std::string& unitId, AdCallbacks callbacks, bool secondary);
    void load(AdId ad);
    bool isLoaded(AdId ad) const;
    void show(AdId ad);
    void hide(AdId ad);
    void destroy(AdId ad);
    void setRewardedCallbacks(RewardedAdCallbacks callbacks) { rewardedCallbacks_ = std::move(callbacks); }
    void loadRewarded(const std::string& unitId);
    bool isRewardedLoaded() const { return rewarded_.state == State::Loaded; }
    void showRewarded();
    void setSecondaryCallbacks(AdId ad, SecondaryAdCallbacks callbacks);

    // ---- Video network ---------------------------------------------------------------------
    void initializeVideo();
    bool videoInitialized() const { return videoInitialized_; }
    bool isReady(const std::string& placement) const;
    void showVideo(const std::string& placement, std::function<void(AdShowResult)> onResult);

    // ---- What is on the screen ---------------------------------------------------------------
    ShownAd fullScreenAd() const { return shown_.kind; }
    double fullScreenAdAge() const { return shown_.kind == ShownAd::None ? 0 : clock_ - shown_.startedAt; }
    bool canClose() const;
    bool requestClose();
    int bannersShown(BannerPosition position) const;

private:
    enum class State { Idle, Loading, Loaded, Failed };
    enum class Network { Primary, Video, Secondary };
    struct Loadable {
        State state = State::Idle;
        double doneAt = 0;     // when the running load ends
        bool fills = false;    // how it ends
        double expiresAt = 0;  // when a loaded ad stops being showable (0: never)
        std::string unitId;
    };
    struct Ad : Loadable {
        bool banner = false, secondary = false, hidden = false, shownOnce = false;
        BannerSize size = BannerSize::Standard;
        BannerPosition position = BannerPosition::TopRight;
        AdCallbacks callbacks;
        SecondaryAdCallbacks secondaryCallbacks;
        BannerCreative creative;
    };
    struct Shown {
        ShownAd kind = ShownAd::None;
        AdId ad = 0;
        std::function<void(AdShowResult)> onResult;
        double startedAt = 0;
        bool closeRequested = false, skipRequested = false;
        FullScreenCreative creative;
    };

    const AdNetworkBehaviour& behaviour(Network n) const;
    double draw();
    void startLoad(Loadable& l, Network n);
    /// Ends a load that is due; true when it filled.
    bool finishLoad(Loadable& l, Network n);
    void expire(Loadable& l) const;
    void post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
    void updateLoads();
    void updateBanner(AdId id, Ad& ad);
    void startFullScreen(ShownAd kind, AdId ad, const FullScreenCreative::Look& look,
                         std::function<void(AdShowResult)> onResult);
    void endFullScreen();

    uint64_t random_;
    double clock_ = 0;
    AdId nextId_ = 1;
    std::map<AdId, Ad> ads_;
    Loadable rewarded_;
    RewardedAdCallbacks rewardedCallbacks_;
    bool videoInitialized_ = false;
    std::map<std::string, Loadable> placements_;
    Shown shown_;
    std::vector<std::function<void()>> queue_, running_;
};

/// Reads project.json's "ads" section into `settings`; the first fault found ("field
/// 'ads.video.fillRate': ..."), or "" when there is none.
std::string parseAdSettings(const nlohmann::json& ads, AdSettings& settings);
/// The settings of the loaded project. A faulty section turns the networks off and is
/// kept as the project's fault, which every scene load then reports.
AdSettings loadAdSettings();

}  // namespace engine
