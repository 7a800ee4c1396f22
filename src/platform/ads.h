#pragma once
// The three ad networks as the game reaches them: the primary network (banners, an
// interstitial, one shared rewarded video), the video network (named placements that load
// by themselves once it is initialised) and the secondary network (an interstitial).
//
// Every call returns at once. Loads finish later, after the network's latency, and report
// through the callbacks given; so do shows. Callbacks always run on the main thread during
// a frame, never inside the call that started the work. A load can fail (no fill, network
// unavailable), a loaded ad can expire, and a network can be switched off entirely.
//
// On this machine the networks are local stand-ins that behave that way: their latency,
// fill rate, expiry and failures come from the "ads" section of project.json (and can be
// scripted through AdNetworks::configure), their randomness from the run's seed and their
// clock from the engine's real-time clock, so a headless run is the same for a seed. A
// shown ad is drawn over the game as a clearly labelled test creative and answers the
// pointer, Escape and the pad's back button like the real thing.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// How a shown video ended.
enum class AdShowResult { Failed, Skipped, Finished };

enum class AdGender { Unknown, Male, Female };

/// Targeting of one primary-network load, built by AdRequestBuilder.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    AdGender gender = AdGender::Unknown;
    /// Year, month (1-12), day; 0 when not set.
    int birthYear = 0, birthMonth = 0, birthDay = 0;
    bool childDirected = false;
    std::vector<std::pair<std::string, std::string>> extras;

};

/// Builds an AdRequest the way the network's own request builder does.
class AdRequestBuilder {
public:
    AdRequestBuilder& addTestDevice(std::string id);
    AdRequestBuilder& addKeyword(std::string keyword);
    AdRequestBuilder& setGender(AdGender gender);
    AdRequestBuilder& setBirthday(int year, int month, int day);
    AdRequestBuilder& tagForChildDirectedTreatment(bool tagged);
    AdRequestBuilder& addExtra(std::string key, std::string value);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

/// Events of a primary-network banner or interstitial. Any of them may be empty.
struct AdCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

/// Events of the primary network's rewarded video.
struct RewardedAdCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> started;
    std::function<void(const std::string& type, double amount)> rewarded;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

/// Events of a secondary-network interstitial.
struct SecondaryAdCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void()> impressionLogged;
    std::function<void()> clicked;
};

/// An ad object of the primary or secondary network; 0 is none. An id of a destroyed ad
/// is never reused, and every call on it does nothing.
using AdId = uint32_t;

/// Standard: 320 x 50; medium rectangle: 300 x 250 (screen units of a 1280 x 720 layout).
enum class BannerSize { Standard, MediumRectangle };
enum class BannerPosition { TopLeft, TopRight };

struct PrimaryAds {
    /// Whether the network pauses the app while an ad's page is in front (set before initialise).
    static void setPauseInBackground(bool pause);
    static void initialize(const std::string& appId);

    /// A banner at a corner of the screen. It shows itself once loaded unless hidden.
    static AdId createBanner(const std::string& unitId, BannerSize size, BannerPosition position, AdCallbacks callbacks);
    /// A full-screen interstitial, shown only on request once loaded.
    static AdId createInterstitial(const std::string& unitId, AdCallbacks callbacks);
    /// Starts loading a banner or interstitial; a second load while one runs is ignored.
    static void load(AdId ad, const AdRequest& request);
    /// A loaded interstitial that has neither expired nor been shown.
    static bool isLoaded(AdId ad);
    /// Shows a loaded interstitial; nothing otherwise.
    static void show(AdId ad);
    /// Takes a banner off the screen (it stays loaded).
    static void hide(AdId ad);
    /// Ends the ad: it reports nothing more, and a banner leaves the screen (an interstitial
    /// on the screen stays until the player closes it).
    static void destroy(AdId ad);

    /// The one rewarded-video object: its events, replacing earlier ones.
    static void setRewardedCallbacks(RewardedAdCallbacks callbacks);
    static void loadRewarded(const AdRequest& request, const std::string& unitId);
    static bool isRewardedLoaded();
    static void showRewarded();
};

struct VideoAds {
    /// Starts the network; its placements then load by themselves, and load again after
    /// each show, failure or expiry. Initialising again is accepted and changes nothing.
    static void initialize(const std::string& gameId, bool testMode);
    static bool isInitialized();
    /// The placement has a video that can be shown now.
    static bool isReady(const std::string& placement);
    /// Shows the placement's video; `onResult` runs once when it has ended (Failed, on a
    /// later frame, when nothing was ready).
    static void show(const std::string& placement, std::function<void(AdShowResult)> onResult);
};

struct SecondaryAds {
    static AdId createInterstitial(const std::string& placementId, SecondaryAdCallbacks callbacks);
    static void load(AdId ad);
    /// Shows a loaded interstitial; nothing otherwise.
    static void show(AdId ad);
    static void dispose(AdId ad);
};

/// How one stand-in network behaves.
struct AdNetworkBehaviour {
    /// Share of loads that find an ad (0..1); the others fail with "No fill".
    double fillRate = 1.0;
    /// Real seconds a load takes, drawn evenly between the two.
    double minLatency = 0.5, maxLatency = 2.0;
    /// Real seconds a loaded ad stays showable; 0: it never expires.
    double expiry = 0;
    /// Share of shows that fail to start (0..1).
    double showFailRate = 0;
    /// False: the network cannot be reached and every load fails.
    bool available = true;
};

struct AdSettings {
    /// False: no network loads or shows anything and the game offers no rewarded revive.
    bool enabled = true;
    AdNetworkBehaviour primary, video, secondary;
    /// Real seconds before an interstitial's close button appears.
    double interstitialCloseDelay = 3;
    /// Real seconds a video plays, and after which it can be skipped.
    double videoLength = 15, videoSkippableAfter = 5;
    /// Real seconds before a video network placement that failed to load tries again.
    double videoRetryDelay = 5;
    /// The video network's placements.
    std::vector<std::string> videoPlacements{"video", "rewardedVideo"};
    /// The ad accounts' ids by name ("primaryAppId", "videoGameId", ...).
    std::map<std::string, std::string> ids;
};

/// The kind of full-screen ad on the screen.
enum class ShownAd { None, Interstitial, RewardedVideo, Video, SecondaryInterstitial };

struct AdNetworks {
    /// The settings in force: project.json's "ads" section until configure() replaces them.
    static const AdSettings& settings();
    /// Replaces the settings (for tests and tools); ads already loaded stay as they are,
    /// except that switching the networks off takes whatever they show off the screen.
    static void configure(const AdSettings& settings);
    static bool enabled();
    /// An id from the settings, or "" (and a log line) when it is not set.
    static std::string id(const std::string& name);

    /// The full-screen ad on the screen, if any.
    static ShownAd fullScreenAd();
    /// Real seconds the full-screen ad has been up.
    static double fullScreenAdAge();
    /// Real seconds left of the video on the screen; 0 for an interstitial or none.
    static double fullScreenVideoLeft();
    /// The full-screen ad can be closed (or skipped) now, as its button would.
    static bool canCloseFullScreenAd();
    /// Closes (or skips) the full-screen ad as the player would with its button; false
    /// when it cannot be closed yet or none is up. Takes effect at the end of the frame.
    static bool closeFullScreenAd();
    /// Banners on the screen now (loaded, not hidden, not destroyed).
    static int bannersShown(BannerPosition position);
};

}  // namespace engine
