#pragma once
// The game-services client as the game reaches it: the player's sign-in, achievements and
// one leaderboard. Every call returns at once; its outcome arrives later through the
// callback given, on the main thread at the start of a later frame, never inside the call.
// Reports and submissions made while the player is not signed in fail, as the real client's
// do.
//
// On this machine the client is a local stand-in: sign-in succeeds after a short delay
// unless the "gameServices" section of project.json (or GameServices::configure) says it
// fails, and what it is told is kept in the saved game's file, in tables of its own, so the
// player's achievements and scores survive restarts. The game draws the client's screens
// itself from loadAchievements and loadScores.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// One achievement as the client knows it.
struct AchievementStatus {
    std::string id;
    bool unlocked = false;
    /// Seconds since 1970 (UTC) of the unlock; 0 while locked.
    int64_t unlockedAt = 0;
    /// Steps reported by increments so far.
    int32_t steps = 0;
};

/// One submitted score, newest first in a listing.
struct LeaderboardEntry {
    int64_t score = 0;
    /// Seconds since 1970 (UTC) of the submission.
    int64_t submittedAt = 0;
};

struct GameServicesSettings {
    /// False: every sign-in fails ("Sign-in failed"), as with no account or no network.
    bool signInSucceeds = true;
    /// Real seconds before a call's outcome arrives.
    double latency = 0.3;
    /// The one leaderboard's id, and one achievement id per achievement flag, in order.
    std::string leaderboardId;
    std::vector<std::string> achievementIds;
    /// Steps an incremental achievement needs to unlock (every achievement counts steps).
    int32_t stepsToUnlock = 5;
};

/// The screen the game was last asked to show for the client.
enum class ServicesScreen { None, Achievements, Leaderboards };

struct GameServices {
    /// Builds the client's default configuration and makes it the active provider. Calls
    /// made before this fail. Initialising again changes nothing.
    static void initialize();
    static bool isInitialized();
    /// Signs the local player in; `done` gets true on success.
    static void authenticate(std::function<void(bool success)> done);
    static bool isSignedIn();

    /// Reports progress in percent; 100 unlocks. `done` (may be empty) gets the outcome.
    static void reportProgress(const std::string& id, double percent, std::function<void(bool)> done = {});
    /// Adds steps; the achievement unlocks once it has stepsToUnlock of them.
    static void incrementAchievement(const std::string& id, int32_t steps, std::function<void(bool)> done = {});
    /// Submits a score to the leaderboard `leaderboardId`.
    static void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done = {});

    /// Every configured achievement, in the settings' order. Fails while signed out.
    static void loadAchievements(std::function<void(bool, std::vector<AchievementStatus>)> done);
    /// The leaderboard's submitted scores, newest first, at most `limit`. Fails while signed out.
    static void loadScores(const std::string& leaderboardId, int limit,
                           std::function<void(bool, std::vector<LeaderboardEntry>)> done);

    /// Asks for the client's achievements or leaderboards screen; the game draws it.
    static void showAchievements();
    static void showLeaderboards();
    /// The screen asked for last (None before any).
    static ServicesScreen requestedScreen();

    /// The settings in force: project.json's "gameServices" section until configure() replaces them.
    static const GameServicesSettings& settings();
    static void configure(const GameServicesSettings& settings);
};

}  // namespace engine
