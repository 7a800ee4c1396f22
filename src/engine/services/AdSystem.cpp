/*
 * Simulates three ad networks on a clock of its own and shows their test ads. A load draws its
 * finishing time and its outcome when it starts; beginFrame() advances the clock, settles the
 * loads that are due, refreshes the full-screen ad and then runs the queued callbacks. One
 * full-screen ad at a time lives in shown_, where its buttons set flags that endFrame() acts on.
 * Callbacks of ads with an id look the ad up again when they run, so one destroyed meanwhile
 * reports nothing. The platform functions at the end forward to the engine's AdSystem.
 */
#include "engine/services/AdSystem.h"

#include <algorithm>

#include "engine/core/EngineState.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace engine {
namespace {

/// The reward a finished rewarded video grants.
constexpr const char* kRewardType = "coins";
constexpr double kRewardAmount = 1;

// SplitMix64: x is the whole state and moves on by a fixed odd step, wrapping at 64 bits, so it
// takes every value once before repeating. The shifts and multiplications scramble only the
// result.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Lets every callback be optional: an empty one is skipped instead of throwing.
template <class F, class... A>
void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

}  // namespace

// Mixed with a constant so the ads' draws never repeat the game's own sequence.
AdSystem::AdSystem(uint64_t seed) : settings(loadAdSettings()), random_(seed ^ 0xAD5AD5AD5AD5AD5Aull) {}

// The top 53 bits, as many as a double holds exactly, scaled to 0 up to but not including 1. A
// test against a rate of 1 therefore always passes, and one against 0 never does.
double AdSystem::draw() { return static_cast<double>(splitmix(random_) >> 11) * 0x1.0p-53; }

const AdNetworkBehaviour& AdSystem::behaviour(Network n) const {
    switch (n) {
        case Network::Video: return settings.video;
        case Network::Secondary: return settings.secondary;
        case Network::Primary: break;
    }
    return settings.primary;
}

// Settles the load's whole future now. With latencies 0.5 and 2 and a draw of 0.4 it is done 0.5 +
// 1.5 * 0.4 = 1.1 s from now.
void AdSystem::startLoad(Loadable& l, Network n) {
    const AdNetworkBehaviour& b = behaviour(n);
    // configure() takes settings unchecked, so a negative or reversed range is straightened out
    // here: 3 and 1 become exactly 3 s.
    const double lo = std::max(0.0, b.minLatency), hi = std::max(lo, b.maxLatency);
    l.state = State::Loading;
    l.doneAt = clock_ + lo + (hi - lo) * draw();
    // Fixed at the start, so settings changed while the load runs do not alter its outcome.
    l.fills = settings.enabled && b.available && draw() < b.fillRate;
}

// The caller checks that doneAt has passed. An expiresAt of 0 stands for an ad that does not
// expire, which is why no expiry is stored as 0 and not as the current time.
bool AdSystem::finishLoad(Loadable& l, Network n) {
    const AdNetworkBehaviour& b = behaviour(n);
    if (l.fills) {
        l.state = State::Loaded;
        l.expiresAt = b.expiry > 0 ? clock_ + b.expiry : 0;
        return true;
    }
    l.state = State::Failed;
    return false;
}

// An expired ad falls back to Idle as if it had never been loaded, with no callback about it.
void AdSystem::expire(Loadable& l) const {
    if (l.state == State::Loaded && l.expiresAt > 0 && clock_ >= l.expiresAt) l.state = State::Idle;
}

namespace {
// The broadest cause wins: ads turned off hide an unavailable network, and only a network that was
// there reports no fill.
std::string failureMessage(const AdSettings& s, const AdNetworkBehaviour& b) {
    if (!s.enabled) return "Ads are turned off";
    if (!b.available) return "Network unavailable";
    return "No fill";
}
}  // namespace

// ---- Primary and secondary ad objects -----------------------------------------------------

AdId AdSystem::createBanner(const std::string& unitId, BannerSize size, BannerPosition position, AdCallbacks callbacks) {
    // Creating an ad neither loads nor shows it. A banner appears by itself once load() has
    // succeeded.
    const AdId id = nextId_++;
    Ad& ad = ads_[id];
    ad.banner = true;
    ad.unitId = unitId;
    ad.size = size;
    ad.position = position;
    ad.callbacks = std::move(callbacks);
    return id;
}

AdId AdSystem::createInterstitial(const std::string& unitId, AdCallbacks callbacks, bool secondary) {
    const AdId id = nextId_++;
    Ad& ad = ads_[id];
    ad.secondary = secondary;
    ad.unitId = unitId;
    ad.callbacks = std::move(callbacks);
    return id;
}

void AdSystem::setSecondaryCallbacks(AdId id, SecondaryAdCallbacks callbacks) {
    if (auto it = ads_.find(id); it != ads_.end()) it->second.secondaryCallbacks = std::move(callbacks);
}

// A load already running is left alone, but loading an ad that is ready gives that ad up for the
// new attempt. A banner on the screen stays there meanwhile and is taken down only if the new load
// fails.
void AdSystem::load(AdId id) {
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.state == State::Loading) return;
    startLoad(it->second, it->second.secondary ? Network::Secondary : Network::Primary);
}

// Tests the expiry itself because updateLoads() does not expire banners: one past its time stays
// on the screen but no longer counts as loaded here.
bool AdSystem::isLoaded(AdId id) const {
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.state != State::Loaded) return false;
    return it->second.expiresAt == 0 || clock_ < it->second.expiresAt;
}

// Does nothing for a banner, an ad that is not ready, or while another full-screen ad is up.
void AdSystem::show(AdId id) {
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.banner || !isLoaded(id) || shown_.kind != ShownAd::None) return;
    Ad& ad = it->second;
    const Network n = ad.secondary ? Network::Secondary : Network::Primary;
    // Shown once, an interstitial is used up; the game loads another.
    ad.state = State::Idle;
    // Drawn after the state was reset, so a failed show uses the ad up as well. It is only logged;
    // no callback tells the game.
    if (draw() < behaviour(n).showFailRate) {
        logLine("Test ad network: the interstitial ", ad.unitId, " failed to show");
        return;
    }
    const bool secondary = ad.secondary;
    startFullScreen(secondary ? ShownAd::SecondaryInterstitial : ShownAd::Interstitial, id,
                    {"Interstitial", secondary ? "secondary network" : "primary network", ad.unitId, false}, nullptr);
    if (secondary)
        post([this, id] {
            if (auto a = ads_.find(id); a != ads_.end()) call(a->second.secondaryCallbacks.impressionLogged);
        });
    else
        post([this, id] {
            if (auto a = ads_.find(id); a != ads_.end()) call(a->second.callbacks.opened);
        });
}

// The flag also holds back a banner whose load finishes later.
void AdSystem::hide(AdId id) {
    auto it = ads_.find(id);
    if (it == ads_.end() || !it->second.banner) return;
    it->second.hidden = true;
    updateBanner(id, it->second);
}

void AdSystem::destroy(AdId id) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    // The qualified name is needed, since the member destroy(AdId) hides the engine's function.
    // The tree has to go before the entry, which holds the reference to it.
    if (SceneObject* o = it->second.creative.root.get()) engine::destroy(o);
    // An interstitial on the screen stays there until the player closes it; what it would
    // still report goes nowhere.
    if (shown_.ad == id) shown_.ad = 0;
    ads_.erase(it);
}

// Brings the screen in line with the ad's state, building or removing the tree only when the two
// disagree, so repeated calls change nothing.
void AdSystem::updateBanner(AdId id, Ad& ad) {
    const bool visible = settings.enabled && ad.state == State::Loaded && !ad.hidden;
    SceneObject* shownNow = ad.creative.root.get();
    if (visible && !shownNow) {
        ad.creative = BannerCreative::make(ad.size, ad.position, ad.unitId, [this, id] {
            // A click leaves the game for the advertiser's page and comes back.
            post([this, id] {
                auto a = ads_.find(id);
                if (a == ads_.end()) return;
                call(a->second.callbacks.opened);
                call(a->second.callbacks.leftApplication);
                call(a->second.callbacks.closed);
            });
        });
    } else if (!visible && shownNow) {
        engine::destroy(shownNow);
        ad.creative = {};
    }
}

// Counts banners whose tree really exists, not those that are merely loaded.
int AdSystem::bannersShown(BannerPosition position) const {
    int n = 0;
    for (const auto& [id, ad] : ads_)
        if (ad.banner && ad.position == position && ad.creative.root.get()) ++n;
    return n;
}

// ---- The primary network's rewarded video -------------------------------------------------

void AdSystem::loadRewarded(const std::string& unitId) {
    // While a load runs, a second call is dropped together with its unit id.
    if (rewarded_.state == State::Loading) return;
    rewarded_.unitId = unitId;
    startLoad(rewarded_, Network::Primary);
}

void AdSystem::showRewarded() {
    // Ad id 0 below means there is no entry in ads_, so this video's events go through
    // rewardedCallbacks_. Watched to the end, it calls rewarded and then closed; skipped, it calls
    // closed alone.
    if (!isRewardedLoaded() || shown_.kind != ShownAd::None) return;
    rewarded_.state = State::Idle;
    startFullScreen(ShownAd::RewardedVideo, 0, {"Rewarded video", "primary network", rewarded_.unitId, true},
                    [this](AdShowResult result) {
                        if (result == AdShowResult::Finished) call(rewardedCallbacks_.rewarded, kRewardType, kRewardAmount);
                        call(rewardedCallbacks_.closed);
                    });
    post([this] {
        call(rewardedCallbacks_.opened);
        call(rewardedCallbacks_.started);
    });
}

// ---- The video network ----------------------------------------------------------------------

void AdSystem::initializeVideo() {
    // Placements are taken from the settings on the first call only, so a list changed later
    // through configure() adds none.
    if (videoInitialized_) return;
    videoInitialized_ = true;
    for (const std::string& p : settings.videoPlacements) startLoad(placements_[p], Network::Video);
}

bool AdSystem::isReady(const std::string& placement) const {
    auto it = placements_.find(placement);
    if (it == placements_.end() || it->second.state != State::Loaded) return false;
    return it->second.expiresAt == 0 || clock_ < it->second.expiresAt;
}

// Each path hands over one result through the queue and not from within this call. fail moves
// onResult away, so the function must return right after using it.
void AdSystem::showVideo(const std::string& placement, std::function<void(AdShowResult)> onResult) {
    auto fail = [this, &onResult] { post([cb = std::move(onResult)] { call(cb, AdShowResult::Failed); }); };
    if (!isReady(placement) || shown_.kind != ShownAd::None) {
        fail();
        return;
    }
    // The network fetches the placement's next video as soon as this one starts.
    Loadable& p = placements_[placement];
    // Comes before the draw for failure, so a video that fails to show is used up and replaced
    // too.
    startLoad(p, Network::Video);
    if (draw() < settings.video.showFailRate) {
        fail();
        return;
    }
    startFullScreen(ShownAd::Video, 0, {"Video", "video network", placement, true}, std::move(onResult));
}

// ---- The full-screen ad ----------------------------------------------------------------------

void AdSystem::startFullScreen(ShownAd kind, AdId ad, const FullScreenCreative::Look& look,
                               std::function<void(AdShowResult)> onResult) {
    // Callers must first check that no ad is up, because this discards the old one's result
    // callback. A fresh Shown also clears close and skip requests left from before.
    shown_ = Shown{};
    shown_.kind = kind;
    shown_.ad = ad;
    shown_.onResult = std::move(onResult);
    shown_.startedAt = clock_;
    // Videos come with id 0, for which the lookup finds nothing. An interstitial's two sets of
    // callbacks are both tried, and the empty one is skipped.
    auto click = [this, ad] {
        post([this, ad] {
            auto a = ads_.find(ad);
            if (a == ads_.end()) return;
            call(a->second.callbacks.leftApplication);
            call(a->second.secondaryCallbacks.clicked);
        });
    };
    // The buttons only leave a flag for endFrame(), so the tree is not destroyed from inside its
    // own button's handler.
    shown_.creative = FullScreenCreative::make(
        look, [this] { shown_.closeRequested = true; }, [this] { shown_.skipRequested = true; }, click);
    shown_.creative.update(0, settings.interstitialCloseDelay, settings.videoSkippableAfter, settings.videoLength);
}

// A video may be left once it can be skipped or has ended, whichever comes first: skippable after
// 5 s, a 30 s video can go at 5 and a 3 s one at 3.
bool AdSystem::canClose() const {
    if (shown_.kind == ShownAd::None) return false;
    const double age = fullScreenAdAge();
    const bool video = shown_.kind == ShownAd::Video || shown_.kind == ShownAd::RewardedVideo;
    return video ? age >= std::min(settings.videoSkippableAfter, settings.videoLength) : age >= settings.interstitialCloseDelay;
}

// True means the request was accepted; the ad stays up until endFrame() ends it.
bool AdSystem::requestClose() {
    if (!canClose()) return false;
    shown_.closeRequested = true;
    return true;
}

// The result is taken while shown_ still describes the ad: a video that reached its full length is
// Finished, anything earlier Skipped.
void AdSystem::endFullScreen() {
    const bool video = shown_.kind == ShownAd::Video || shown_.kind == ShownAd::RewardedVideo;
    const AdShowResult result = fullScreenAdAge() >= settings.videoLength ? AdShowResult::Finished : AdShowResult::Skipped;
    if (SceneObject* o = shown_.creative.root.get()) engine::destroy(o);
    // Moving leaves the old kind in place, so the fresh Shown on the next line is what makes room
    // for another ad.
    Shown ended = std::move(shown_);
    shown_ = Shown{};
    if (video) {
        post([cb = std::move(ended.onResult), result] { call(cb, result); });
    } else if (ended.ad != 0) {
        const AdId id = ended.ad;
        post([this, id] {
            if (auto a = ads_.find(id); a != ads_.end()) call(a->second.callbacks.closed);
        });
    }
}

void AdSystem::configure(const AdSettings& s) {
    // Turning ads off takes banners down and ends the full-screen ad whatever its age, so a video
    // cut short this way still reports its result.
    settings = s;
    if (settings.enabled) return;
    // Switched off, the networks take what they show off the screen at once.
    for (auto& [id, ad] : ads_)
        if (ad.banner) updateBanner(id, ad);
    if (shown_.kind != ShownAd::None) endFullScreen();
}

// ---- The frame ---------------------------------------------------------------------------------

void AdSystem::updateLoads() {
    // Callbacks are posted and not called inside this loop, since one that creates or destroys an
    // ad would change ads_ while it is being walked.
    for (auto& [id, ad] : ads_) {
        const Network n = ad.secondary ? Network::Secondary : Network::Primary;
        if (!ad.banner) expire(ad);
        if (ad.state != State::Loading || clock_ < ad.doneAt) continue;
        // A plain copy, because lambdas cannot capture structured bindings before C++20.
        const AdId key = id;
        if (finishLoad(ad, n)) {
            post([this, key] {
                auto a = ads_.find(key);
                if (a == ads_.end()) return;
                call(a->second.callbacks.loaded);
                call(a->second.secondaryCallbacks.loaded);
            });
        } else {
            // Built now, so the message matches the settings at the time of the failure even if
            // they change before the callback runs.
            const std::string message = failureMessage(settings, behaviour(n));
            post([this, key, message] {
                auto a = ads_.find(key);
                if (a == ads_.end()) return;
                call(a->second.callbacks.failedToLoad, message);
                call(a->second.secondaryCallbacks.failedToLoad, message);
            });
        }
        if (ad.banner) updateBanner(id, ad);
    }
    expire(rewarded_);
    if (rewarded_.state == State::Loading && clock_ >= rewarded_.doneAt) {
        if (finishLoad(rewarded_, Network::Primary))
            post([this] { call(rewardedCallbacks_.loaded); });
        else
            post([this, message = failureMessage(settings, settings.primary)] { call(rewardedCallbacks_.failedToLoad, message); });
    }
    // Placements keep themselves stocked and report nothing; the game asks isReady(). An expired
    // video starts loading again in the same pass.
    for (auto& [name, p] : placements_) {
        expire(p);
        if (p.state == State::Idle) startLoad(p, Network::Video);
        // After a failure doneAt serves as the time of the next try: failing at 10 s with a retry
        // delay of 5, the placement loads again from 15 s.
        if (p.state == State::Loading && clock_ >= p.doneAt && !finishLoad(p, Network::Video))
            p.doneAt = clock_ + settings.videoRetryDelay;  // then tries again
        if (p.state == State::Failed && clock_ >= p.doneAt) startLoad(p, Network::Video);
    }
}

void AdSystem::beginFrame(double realSeconds) {
    // A negative step counts as none, so the clock does not run backwards. It moves before the
    // loads are checked, so those falling due in this frame finish in it.
    clock_ += std::max(0.0, realSeconds);
    updateLoads();
    if (shown_.kind != ShownAd::None)
        shown_.creative.update(fullScreenAdAge(), settings.interstitialCloseDelay, settings.videoSkippableAfter,
                               settings.videoLength);
    // Callbacks queued by them go out next frame, never inside the call that queued them.
    // Both lists keep their storage, so a frame without ad news allocates nothing.
    if (queue_.empty()) return;
    running_.swap(queue_);
    for (auto& fn : running_) fn();
    running_.clear();
}

void AdSystem::endFrame() {
    if (shown_.kind == ShownAd::None) return;
    // Escape and the pad's back answer the ad and nothing else: it covers the screen, so
    // no shortcut of the game's buttons took the key this frame, and it closes only now.
    if (Input::backKeyDown()) requestClose();
    // A skip goes through the same test as any other close, and the flag stays set until the ad
    // may go.
    if (shown_.skipRequested && canClose()) shown_.closeRequested = true;
    // A world cleared under the ad (a test's teardown) ends it too.
    if (shown_.closeRequested || !shown_.creative.root.get()) endFullScreen();
}

}  // namespace engine

// ---- The platform calls -------------------------------------------------------------------------
// Without an engine every call does nothing and every question answers "no".

namespace engine {
namespace {
AdSystem* ads() { return services().ads; }
}  // namespace

// Accepted without effect, as is initialize() below. Only the video network waits for its
// initialize() before it loads.
void PrimaryAds::setPauseInBackground(bool) {}
void PrimaryAds::initialize(const std::string&) {}
AdId PrimaryAds::createBanner(const std::string& unitId, BannerSize size, BannerPosition position, AdCallbacks callbacks) {
    return ads() ? ads()->createBanner(unitId, size, position, std::move(callbacks)) : 0;
}
AdId PrimaryAds::createInterstitial(const std::string& unitId, AdCallbacks callbacks) {
    return ads() ? ads()->createInterstitial(unitId, std::move(callbacks), false) : 0;
}
// The request's contents have no influence on the simulated load.
void PrimaryAds::load(AdId ad, const AdRequest&) {
    if (ads()) ads()->load(ad);
}
bool PrimaryAds::isLoaded(AdId ad) { return ads() && ads()->isLoaded(ad); }
void PrimaryAds::show(AdId ad) {
    if (ads()) ads()->show(ad);
}
void PrimaryAds::hide(AdId ad) {
    if (ads()) ads()->hide(ad);
}
void PrimaryAds::destroy(AdId ad) {
    if (ads()) ads()->destroy(ad);
}
void PrimaryAds::setRewardedCallbacks(RewardedAdCallbacks callbacks) {
    if (ads()) ads()->setRewardedCallbacks(std::move(callbacks));
}
void PrimaryAds::loadRewarded(const AdRequest&, const std::string& unitId) {
    if (ads()) ads()->loadRewarded(unitId);
}
bool PrimaryAds::isRewardedLoaded() { return ads() && ads()->isRewardedLoaded(); }
void PrimaryAds::showRewarded() {
    if (ads()) ads()->showRewarded();
}

void VideoAds::initialize(const std::string&, bool) {
    if (ads()) ads()->initializeVideo();
}
bool VideoAds::isInitialized() { return ads() && ads()->videoInitialized(); }
bool VideoAds::isReady(const std::string& placement) { return ads() && ads()->isReady(placement); }
// Without an engine onResult is dropped uncalled, so a caller must not count on hearing back.
void VideoAds::show(const std::string& placement, std::function<void(AdShowResult)> onResult) {
    if (ads())
        ads()->showVideo(placement, std::move(onResult));
}

AdId SecondaryAds::createInterstitial(const std::string& placementId, SecondaryAdCallbacks callbacks) {
    if (!ads()) return 0;
    const AdId id = ads()->createInterstitial(placementId, {}, true);
    // The callbacks follow in a second step, which loses no event because nothing happens to the
    // ad before load().
    ads()->setSecondaryCallbacks(id, std::move(callbacks));
    return id;
}
void SecondaryAds::load(AdId ad) {
    if (ads()) ads()->load(ad);
}
void SecondaryAds::show(AdId ad) {
    if (ads()) ads()->show(ad);
}
void SecondaryAds::dispose(AdId ad) {
    if (ads()) ads()->destroy(ad);
}

// Returns a reference to the live settings, which configure() changes in place. Without an engine
// it refers to a static set with ads off, so it stays valid.
const AdSettings& AdNetworks::settings() {
    static const AdSettings kNone = [] {
        AdSettings s;
        s.enabled = false;
        return s;
    }();
    return ads() ? ads()->settings : kNone;
}
void AdNetworks::configure(const AdSettings& settings) {
    if (ads()) ads()->configure(settings);
}
bool AdNetworks::enabled() { return settings().enabled; }
// An unknown name is logged on each call and gives an empty id.
std::string AdNetworks::id(const std::string& name) {
    const auto& ids = settings().ids;
    if (auto it = ids.find(name); it != ids.end()) return it->second;
    logLine("project.json: ads.ids has no \"", name, "\"");
    return {};
}
ShownAd AdNetworks::fullScreenAd() { return ads() ? ads()->fullScreenAd() : ShownAd::None; }
double AdNetworks::fullScreenAdAge() { return ads() ? ads()->fullScreenAdAge() : 0; }
// Zero for interstitials and when no ad is up; a 15 s video at age 4 has 11 s left.
double AdNetworks::fullScreenVideoLeft() {
    const ShownAd kind = fullScreenAd();
    if (kind != ShownAd::Video && kind != ShownAd::RewardedVideo) return 0;
    return std::max(0.0, settings().videoLength - fullScreenAdAge());
}
bool AdNetworks::canCloseFullScreenAd() { return ads() && ads()->canClose(); }
// Only asks for the close, and only if the ad may be closed by now; its callbacks follow in a
// later frame.
bool AdNetworks::closeFullScreenAd() { return ads() && ads()->requestClose(); }
int AdNetworks::bannersShown(BannerPosition position) { return ads() ? ads()->bannersShown(position) : 0; }

}  // namespace engine
