// Saves while another program holds the saved game's write lock, and closing with values
// that still wait.

#include "engine/prefs/PrefsWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/prefs/PrefsStore.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace fs = std::filesystem;
using engine::Prefs;
using testsupport::TempPrefs;

namespace {

/// Another program's connection to the file: holds the write lock from lock() to release().
class LockHolder {
public:
    explicit LockHolder(const fs::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~LockHolder() {
        release();
        sqlite3_close(db_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void lock() {
        ASSERT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        held_ = true;
    }
    void release() {
        if (held_) {
            EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        held_ = false;
    }
    /// What this connection reads under `key`, as text; "missing" when nothing is there.
    std::string read(const std::string& key) {
        sqlite3_stmt* stmt = nullptr;
        std::string out = "missing";
        if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace

TEST(PrefsWriter, HeldWriteLockNeitherHoldsUpNorLosesWrites) {
    TempPrefs prefs;
    Prefs::setInt("Currency", 100);
    ASSERT_TRUE(engine::prefs::flush());
    LockHolder other(prefs.path());
    other.lock();

    engine::LogCapture log;
    for (int32_t i = 1; i <= 200; ++i) {
        Prefs::setInt("Currency", 100 + i);
        ASSERT_EQ(Prefs::getInt("Currency"), 100 + i) << "reads see the newest value at once";
    }
    Prefs::setString("Playercar1(Clone)BodyColor", "AAAAgD8=");
    Prefs::setInt("added", 7);
    EXPECT_TRUE(Prefs::hasKey("added"));
    EXPECT_EQ(Prefs::getString("Playercar1(Clone)BodyColor"), "AAAAgD8=");
    // The sets returned while the lock was held, so none of them can be on disk yet.
    EXPECT_EQ(other.read("Currency"), "100");
    EXPECT_EQ(other.read("added"), "missing");
    EXPECT_FALSE(engine::prefs::flush()) << "nothing can be written past the lock";
    EXPECT_EQ(Prefs::getInt("Currency"), 300) << "a flush that timed out keeps the values waiting";

    other.release();
    EXPECT_TRUE(engine::prefs::flush());
    EXPECT_FALSE(log.contains("could not save"));
    EXPECT_EQ(other.read("Currency"), "300");
    EXPECT_EQ(other.read("added"), "7");
    prefs.reopen();
    EXPECT_EQ(Prefs::getInt("Currency"), 300);
    EXPECT_EQ(Prefs::getString("Playercar1(Clone)BodyColor"), "AAAAgD8=");
}

TEST(PrefsWriter, CloseWritesEverythingThatWaits) {
    struct Case {
        const char* name;
        int lockHeldMs;  // the other program lets go this long after close() starts; < 0 not locked
    } cases[] = {{"not locked", -1}, {"locked for a moment", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPrefs prefs;
        LockHolder other(prefs.path());
        if (c.lockHeldMs >= 0) other.lock();
        for (int32_t i = 0; i < 500; ++i) Prefs::setInt("key" + std::to_string(i), i);
        Prefs::setString("last", "written");

        std::thread letGo;
        if (c.lockHeldMs >= 0) {
            letGo = std::thread([&other, &c] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.lockHeldMs));
                other.release();
            });
        }
        engine::LogCapture log;
        engine::prefs::close();
        if (letGo.joinable()) letGo.join();
        EXPECT_FALSE(log.contains("could not save"));

        engine::prefs::open(prefs.path());
        for (int32_t i = 0; i < 500; ++i) ASSERT_EQ(Prefs::getInt("key" + std::to_string(i), -1), i) << i;
        EXPECT_EQ(Prefs::getString("last"), "written");
    }
}

TEST(PrefsWriter, CloseGivesUpOnALockThatStaysAndSaysWhatWasLost) {
    TempPrefs prefs;
    Prefs::setInt("Currency", 100);
    Prefs::setInt("Stars", 3);  // saved before the lock: nothing of it is lost
    engine::prefs::flush();
    LockHolder other(prefs.path());
    other.lock();
    Prefs::setInt("Currency", 150);

    engine::LogCapture log;
    engine::prefs::close();  // returns after a few seconds instead of hanging the exit
    EXPECT_TRUE(log.contains("could not save \"Currency\""));
    EXPECT_FALSE(log.contains("\"Stars\""));
    EXPECT_TRUE(log.contains("that change is lost"));
    other.release();
    engine::prefs::open(prefs.path());
    EXPECT_EQ(Prefs::getInt("Currency"), 100);
}
