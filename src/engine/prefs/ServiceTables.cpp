/*
 * Keeps achievement records and submitted scores in two SQLite tables, reached through the
 * connection of the current store. Each operation takes the same path: get the connection with the
 * tables made, prepare a statement on it, bind, step, and let the statement finalise itself on
 * return. Nothing is cached between calls. A missing connection travels on as null: the statement
 * then stays empty, reads return an empty result, and writes end in a log line and false.
 */
#include "engine/prefs/ServiceTables.h"

#include <sqlite3.h>

#include "engine/prefs/PrefsStore.h"
#include "platform/log.h"

namespace engine::prefs {
namespace {

// IF NOT EXISTS lets this run before every operation and leave existing rows alone. The scores
// table has no key of its own, so each submission becomes a new row, and it keeps SQLite's
// implicit rowid, which scores() needs to order equal times.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS services_achievements ("
    "id TEXT PRIMARY KEY NOT NULL, steps INTEGER NOT NULL, unlocked_at INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS services_scores ("
    "leaderboard TEXT NOT NULL, score INTEGER NOT NULL, submitted_at INTEGER NOT NULL)";

/// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // The null test comes first, so a missing connection yields an empty statement instead of
        // a call into SQLite. Callers must test the statement before they bind to it.
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    // Finalising a null statement does nothing, so an empty one needs no test here.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void text(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string need not
        // outlive the binding.
        sqlite3_bind_text(stmt_, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void number(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

/// The connection with our tables made, or null (logged) when the saved game cannot take them.
sqlite3* database() {
    sqlite3* db = current().connection();
    if (!db) return nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        logLine("Saved game: cannot keep game-services records (", sqlite3_errmsg(db), ")");
        return nullptr;
    }
    return db;
}

bool run(sqlite3* db, Statement& stmt, const char* what) {
    // An INSERT returns no rows, so success is SQLITE_DONE. An empty statement falls through to
    // the log line, where SQLite's message still tells why preparing failed.
    if (stmt && sqlite3_step(stmt.get()) == SQLITE_DONE) return true;
    logLine("Saved game: could not save ", what, " (", db ? sqlite3_errmsg(db) : "no store", ")");
    return false;
}

}  // namespace

AchievementRecord ServiceTables::achievement(const std::string& id) {
    AchievementRecord out;
    sqlite3* db = database();
    Statement get(db, "SELECT steps, unlocked_at FROM services_achievements WHERE id = ?1");
    if (!get) return out;
    get.text(1, id);
    if (sqlite3_step(get.get()) == SQLITE_ROW) {
        out.steps = sqlite3_column_int(get.get(), 0);
        out.unlockedAt = sqlite3_column_int64(get.get(), 1);
    }
    return out;
}

bool ServiceTables::storeAchievement(const std::string& id, const AchievementRecord& record) {
    sqlite3* db = database();
    // One row per id: storing 3 steps and then 5 leaves a single row with 5. The latest call wins
    // for both columns, even when its values are lower.
    Statement set(db,
                  "INSERT INTO services_achievements (id, steps, unlocked_at) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (id) DO UPDATE SET steps = excluded.steps, unlocked_at = excluded.unlocked_at");
    if (set) {
        set.text(1, id);
        set.number(2, record.steps);
        set.number(3, record.unlockedAt);
    }
    return run(db, set, ("the achievement " + id).c_str());
}

bool ServiceTables::addScore(const std::string& leaderboardId, const ScoreRecord& score) {
    sqlite3* db = database();
    Statement add(db, "INSERT INTO services_scores (leaderboard, score, submitted_at) VALUES (?1, ?2, ?3)");
    if (add) {
        add.text(1, leaderboardId);
        add.number(2, score.score);
        add.number(3, score.submittedAt);
    }
    return run(db, add, ("a score of the leaderboard " + leaderboardId).c_str());
}

std::vector<ScoreRecord> ServiceTables::scores(const std::string& leaderboardId, int limit) {
    std::vector<ScoreRecord> out;
    sqlite3* db = database();
    Statement list(db,
                   "SELECT score, submitted_at FROM services_scores WHERE leaderboard = ?1 "
                   "ORDER BY submitted_at DESC, rowid DESC LIMIT ?2");
    if (!list) return out;
    list.text(1, leaderboardId);
    // SQLite takes a negative LIMIT as no limit at all, while 0 returns no rows.
    list.number(2, limit);
    while (sqlite3_step(list.get()) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(list.get(), 0), sqlite3_column_int64(list.get(), 1)});
    return out;
}

}  // namespace engine::prefs
