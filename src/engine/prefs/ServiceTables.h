#pragma once
// The game-services client's records in the saved game's file: achievement steps and
// unlock times, and submitted leaderboard scores, in tables beside the key/value table.
// Each change is its own committed transaction on the main thread's connection; they are
// rare (an unlock, a submission) so they skip the writer thread. A store that lives in
// memory keeps them for this run only, like its values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::prefs {

struct AchievementRecord {
    int32_t steps = 0;
    /// Seconds since 1970 (UTC); 0 while locked.
    int64_t unlockedAt = 0;
};

struct ScoreRecord {
    int64_t score = 0;
    int64_t submittedAt = 0;
};

struct ServiceTables {
    /// The stored record of `id`, or an empty record when there is none or it cannot be read.
    static AchievementRecord achievement(const std::string& id);
    /// Stores the record of `id`; false (and a log line) when it could not be written.
    static bool storeAchievement(const std::string& id, const AchievementRecord& record);
    /// Adds a submitted score; false (and a log line) when it could not be written.
    static bool addScore(const std::string& leaderboardId, const ScoreRecord& score);
    /// The leaderboard's scores, newest first (by submission, then by order of writing).
    static std::vector<ScoreRecord> scores(const std::string& leaderboardId, int limit);
};

}  // namespace engine::prefs
