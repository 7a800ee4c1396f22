/*
 * Checks that saved values come back exactly and survive reopening, a killed writer, a refused
 * write and a damaged file, and that the default location follows the environment. Values pass
 * through Prefs, whose calls name no store and act on the one opened through engine::prefs, so the
 * tests share that state and must mind when it is open. Those that fork or replace the file close
 * it first. Reopening is how a test proves that a value reached the disk, and a separate SQLite
 * connection judges whether the file is sound.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace fs = std::filesystem;
using engine::Prefs;
using testsupport::TempPrefs;

namespace {

// Checks through a read-only connection of its own, so the store may stay open meanwhile. It gives
// the first row of the check, which is "ok" for a sound file, and otherwise the first problem or
// SQLite's error message.
std::string integrityOf(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // Copied into the string here, because SQLite frees the column text when the statement
            // is finalized.
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        // Has to come before the close, which refuses while a statement is alive; finalizing null
        // does nothing.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

// The underscore keeps keys apart: round 1 with 12 gives "r1_12" and round 11 with 2 gives
// "r11_2", which would both be "r112" without it.
std::string roundKey(int round, int32_t i) {
    // Appending rather than chaining operator+ keeps GCC 12's -Wrestrict false alarm away.
    std::string key = "r";
    key += std::to_string(round);
    key += '_';
    key += std::to_string(i);
    return key;
}

// Gives an empty string for a missing file, which the damage test relies on when a case has no
// "-wal" file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file when
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The pattern must match the whole name, so a "-wal" or "-shm" file moved along with its database
// is not counted as another one. The optional last number allows for several files with the same
// digits.
std::vector<fs::path> movedAside(const fs::path& folder) {
    static const std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
    }
    return out;
}

// Restores the variables that choose the default location when the test ends.
class EnvGuard {
public:
    EnvGuard() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // Copied, because a later setenv may invalidate the pointer. An unset variable is kept
            // as nullopt, apart from an empty one, so that it can be unset again.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        // Relies on saved_ having the order of kNames, which the constructor's loop gives it.
        for (size_t i = 0; i < std::size(kNames); ++i) set(kNames[i], saved_[i]);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

private:
    // Both loops run over this list, so a variable added here is saved and restored without
    // further change.
    static constexpr const char* kNames[] = {"HIGHWAY_PREFS", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST(PrefsStore, ValuesSurviveAReopenUnderAnyKey) {
    TempPrefs prefs;
    // The length is given because the constructor would otherwise stop at the NUL and keep just
    // "a".
    const std::string withNul("a\0b", 3);
    struct IntCase {
        std::string key;
        int32_t value;
    } ints[] = {
        {"Currency", 10000},
        {"Playercar1(Clone)Owned", 1},
        {"negative", -1},
        {"min", INT32_MIN},
        {"max", INT32_MAX},
        {"'; DROP TABLE prefs; --", 7},
        {"", 42},
        {withNul, 3},
        {"Bremsschläuche", 5},
    };
    struct TextCase {
        std::string key;
        std::string value;
    } texts[] = {
        {"Playercar1(Clone)BodyColor", "AAAAgD8AAAA/AACAPgAAgD8="},
        {"empty", ""},
        {"quote", "it's \"quoted\" ?1"},
        {"binary", std::string("x\0y\n", 4)},
        {"long", std::string(100000, 'z')},
    };
    for (const auto& c : ints) Prefs::setInt(c.key, c.value);
    for (const auto& c : texts) Prefs::setString(c.key, c.value);
    // Overwrites must replace, not add.
    Prefs::setInt("Currency", 9500);
    Prefs::setString("quote", "second");

    // From here on the values must come from the file, in the state the overwrites left.
    prefs.reopen();
    for (const auto& c : ints) {
        int32_t expected = c.key == "Currency" ? 9500 : c.value;
        EXPECT_TRUE(Prefs::hasKey(c.key)) << c.key;
        // No case stores 123, so a lost key cannot pass for a kept one; the same goes for
        // "default" below.
        EXPECT_EQ(Prefs::getInt(c.key, 123), expected) << c.key;
    }
    for (const auto& c : texts) {
        std::string expected = c.key == "quote" ? "second" : c.value;
        EXPECT_EQ(Prefs::getString(c.key, "default"), expected) << c.key;
    }
    // Keys are exact: neither the part before a NUL nor another case matches.
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_FALSE(Prefs::hasKey("currency"));
    EXPECT_EQ(integrityOf(prefs.path()), "ok");
}

TEST(PrefsStore, MissingKeysAndOtherTypesReadAsTheDefault) {
    TempPrefs prefs;
    Prefs::setInt("number", 5);
    Prefs::setString("text", "12");

    EXPECT_FALSE(Prefs::hasKey("missing"));
    EXPECT_EQ(Prefs::getInt("missing"), 0);
    EXPECT_EQ(Prefs::getInt("missing", -8), -8);
    EXPECT_EQ(Prefs::getString("missing"), "");
    EXPECT_EQ(Prefs::getString("missing", "fallback"), "fallback");

    // Digits in a text are not converted: "12" read as a number gives the default, not 12.
    EXPECT_EQ(Prefs::getInt("text", -1), -1);
    EXPECT_EQ(Prefs::getString("number", "fallback"), "fallback");

    // Writing another kind of value under a key replaces it.
    Prefs::setString("number", "now text");
    Prefs::setInt("text", 77);
    EXPECT_EQ(Prefs::getString("number"), "now text");
    // The old 5 is gone, not hidden behind the new text, so the number read falls back to -1.
    EXPECT_EQ(Prefs::getInt("number", -1), -1);
    EXPECT_EQ(Prefs::getInt("text"), 77);
}

TEST(PrefsStore, TheRevisionGrowsWithEveryChangeAndOnlyThen) {
    // A caller keeps a value it reads every frame while the revision stays: the revision must
    // move whenever what a read gives could have changed, and reads must not move it.
    TempPrefs prefs;
    Prefs::setInt("number", 5);
    Prefs::setString("text", "a");
    struct Case {
        const char* what;
        std::function<void()> apply;
        bool grows;
    };
    // The cases run in order on one store and build on each other: setting 5 counts as no change
    // because 5 is still there, and 6 comes after it.
    const Case cases[] = {
        {"reads", [] { (void)Prefs::getInt("number"), (void)Prefs::getString("text"), (void)Prefs::hasKey("x"); }, false},
        {"the same number again", [] { Prefs::setInt("number", 5); }, false},
        {"the same text again", [] { Prefs::setString("text", "a"); }, false},
        {"another number", [] { Prefs::setInt("number", 6); }, true},
        {"a new key", [] { Prefs::setInt("new", 0); }, true},
        {"another text", [] { Prefs::setString("text", "b"); }, true},
        {"the store opened again", [&prefs] { prefs.reopen(); }, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = Prefs::revision();
        // The new key holds 0, the same as getInt's usual default, yet it must move the revision
        // because hasKey now answers differently.
        c.apply();
        EXPECT_EQ(Prefs::revision() != before, c.grows) << c.what;
    }
    EXPECT_EQ(Prefs::getInt("number"), 6) << "the values themselves are untouched";
}

// Kills a child at a random moment in a stream of writes, 40 times on the same file, and checks
// that whatever it reported as committed is still there. Each round opens what the previous kill
// left behind.
TEST(PrefsStore, KilledWriterLosesNoWriteItReported) {
    TempPrefs prefs;
    // The child opens its own connection; one inherited across fork would be shared.
    engine::prefs::close();
    // A fixed seed repeats the same delays from run to run, though where a kill lands still
    // depends on scheduling.
    std::mt19937 rng(20240611);
    std::vector<std::vector<int32_t>> reportedPerRound;
    constexpr int kRounds = 40;

    for (int round = 0; round < kRounds; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            // The parent's store was closed before the fork, so this connection belongs to the
            // child alone.
            engine::prefs::open(prefs.path());
            for (int32_t i = 0;; ++i) {
                Prefs::setInt(roundKey(round, i), i);
                Prefs::setString("last", std::to_string(round) + ":" + std::to_string(i));
                // A write counts as made once the writer has committed it.
                if (!engine::prefs::flush()) _exit(3);
                // Reported after the flush, as an earlier report could name a write that was never
                // committed. Four bytes go into a pipe in one piece, so a kill cannot leave half a
                // number.
                if (write(pipeEnds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        // The parent must give up its writing end, or the loop that drains the pipe would wait
        // forever instead of seeing its end once the child is dead.
        close(pipeEnds[1]);
        std::vector<int32_t> reported;
        int32_t done = 0;
        // Wait for the first write so the kill lands among writes rather than in the open.
        if (read(pipeEnds[0], &done, sizeof done) == sizeof done) reported.push_back(done);
        // Between 0 and 14999 microseconds, which varies how many writes precede the kill.
        usleep(rng() % 15000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // An exit with 2 or 3 means that a report or a flush failed, so the round did not test a
        // kill.
        EXPECT_TRUE(WIFSIGNALED(status)) << "round " << round << " ended on its own";
        while (read(pipeEnds[0], &done, sizeof done) == sizeof done) reported.push_back(done);
        close(pipeEnds[0]);
        // Added in every round, even when empty, so that the index is the round number in the
        // checks below.
        reportedPerRound.push_back(reported);
    }

    EXPECT_EQ(integrityOf(prefs.path()), "ok");
    engine::LogCapture log;
    engine::prefs::open(prefs.path());
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_TRUE(movedAside(prefs.folder()).empty());
    for (int round = 0; round < kRounds; ++round) {
        const auto& reported = reportedPerRound[round];
        // The last report is used below as well, which needs a non-empty list. If it is 17, key 18
        // may have been committed without being reported, but 19 cannot exist, as its write starts
        // after the report of 18.
        ASSERT_FALSE(reported.empty()) << "round " << round;
        for (int32_t i : reported) {
            std::string key = roundKey(round, i);
            ASSERT_EQ(Prefs::getInt(key, -1), i) << key;
        }
        // At most the write in flight may be there beyond the last report, nothing invented.
        EXPECT_FALSE(Prefs::hasKey(roundKey(round, reported.back() + 2)));
    }
}

// A damaged file must be kept, byte for byte, under another name, together with its log if it has
// one, while a new store takes its place and works.
TEST(PrefsStore, DamagedFileIsMovedAsideAndAFreshOneStarted) {
    struct Case {
        const char* name;
        // Runs while the store is closed and must leave it closed, because the test then reads and
        // opens the file itself.
        std::function<void(const fs::path&)> damage;
        bool hasWal;
    } cases[] = {
        {"text instead of a database",
         [](const fs::path& p) { writeFile(p, "Currency=10000\nthis is not a database\n"); }, false},
        {"garbage with its own log and index",
         [](const fs::path& p) {
             writeFile(p, std::string(8192, '\x5a'));
             writeFile(fs::path(p.string() + "-wal"), std::string(4096, '\x01'));
             writeFile(fs::path(p.string() + "-shm"), std::string(32768, '\x02'));
         },
         true},
        {"a real store with a page overwritten",
         [](const fs::path& p) {
             engine::prefs::open(p);
             for (int i = 0; i < 50; ++i) Prefs::setInt("key" + std::to_string(i), i);
             engine::prefs::close();  // the last connection folds the log into the file
             std::string bytes = readFile(p);
             // The replacement below covers bytes 4096 to 8191, so the file must be at least that
             // long; the 50 keys are there to fill it.
             ASSERT_GE(bytes.size(), 8192u);
             // The first 4096 bytes stay, and with them SQLite's header, so the file still looks
             // like a database and the damage lies deeper inside.
             bytes.replace(4096, 4096, std::string(4096, '\xab'));
             writeFile(p, bytes);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPrefs prefs;
        engine::prefs::close();
        c.damage(prefs.path());
        // Taken after the damage, since it is the damaged bytes that must be preserved.
        std::string original = readFile(prefs.path());
        std::string originalWal = readFile(prefs.path().string() + "-wal");

        engine::LogCapture log;
        // True even so: the fresh store is on disk and will keep values, unlike the stores in the
        // unusable locations below.
        EXPECT_TRUE(engine::prefs::open(prefs.path()));
        std::vector<fs::path> aside = movedAside(prefs.folder());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(log.contains(prefs.path().string() + " is damaged"));
        EXPECT_TRUE(log.contains("moved to " + aside[0].string()));
        EXPECT_EQ(readFile(aside[0]), original);
        // The log must keep the database's new name plus "-wal", because SQLite finds a log by
        // that name.
        EXPECT_EQ(fs::exists(aside[0].string() + "-wal"), c.hasWal);
        if (c.hasWal) {
            EXPECT_EQ(readFile(aside[0].string() + "-wal"), originalWal);
        }

        EXPECT_FALSE(Prefs::hasKey("key1"));
        Prefs::setInt("Currency", 250);
        prefs.reopen();
        EXPECT_EQ(Prefs::getInt("Currency"), 250);
        EXPECT_EQ(integrityOf(prefs.path()), "ok");
        // Still one after reopening: the fresh file was not taken for damaged in its turn.
        EXPECT_EQ(movedAside(prefs.folder()).size(), 1u);
    }
}

// Opening returns false when nothing can be kept on disk, but reads and writes go on in memory.
// The log has to give the reason that fits the case.
TEST(PrefsStore, UnusableLocationKeepsTheRunInMemory) {
    TempPrefs prefs;
    engine::prefs::close();
    // A plain file where a folder is needed makes creating the folders below it fail, whatever
    // rights the user has.
    writeFile(prefs.folder() / "blocker", "a file, not a folder");
    struct Case {
        const char* name;
        fs::path path;
        const char* why;  // what the log gives as the reason
    } cases[] = {
        {"parent is a file", prefs.folder() / "blocker" / "sub" / "prefs.sqlite", "cannot create the folder"},
        {"path is a folder", prefs.folder(), "cannot open"},
        // Asked for on purpose (a replay's copy of its saved game): no folder was looked for.
        {"empty path", fs::path(), "kept in memory as asked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_FALSE(engine::prefs::open(c.path));
        EXPECT_TRUE(log.contains("will not be kept"));
        EXPECT_TRUE(log.contains(c.why));
        EXPECT_FALSE(log.contains("no data folder found"));
        // The game still sees its own writes for the rest of the run.
        Prefs::setInt("Currency", 10);
        EXPECT_EQ(Prefs::getInt("Currency"), 10);
        // Closes the store in memory, so the next case begins with its own opening.
        engine::prefs::close();
    }
    EXPECT_EQ(readFile(prefs.folder() / "blocker"), "a file, not a folder");
    EXPECT_TRUE(movedAside(prefs.folder()).empty());
}

TEST(PrefsStore, FullDiskKeepsThePreviousValue) {
    TempPrefs prefs;
    engine::prefs::close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stands in for a full disk; only this child is limited.
        signal(SIGXFSZ, SIG_IGN);
        engine::prefs::open(prefs.path());
        Prefs::setInt("kept", 1);
        Prefs::setString("name", "first");
        // Commits the first values, so they are the previous ones the later checks expect to find.
        if (!engine::prefs::flush()) _exit(66);
        std::error_code ec;
        // Takes the larger of the database and its log, so that neither can grow past this size;
        // rewriting bytes within it still works.
        uintmax_t limit = std::max(fs::file_size(prefs.path(), ec),
                                   fs::file_size(prefs.path().string() + "-wal", ec));
        rlimit cap{static_cast<rlim_t>(limit), RLIM_INFINITY};
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
        // process, and SQLite can report it.
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(64);
        engine::LogCapture log;
        Prefs::setInt("kept", 2);
        Prefs::setInt("added", 3);
        Prefs::setString("name", std::string(20000, 'n'));
        // The flush has to succeed even though the values were refused: they are given up and
        // logged, and the reads below see the old ones.
        if (!engine::prefs::flush()) _exit(65);
        // One bit per fault, 15 at most together, so the exits with 64 to 66 stay distinct as
        // failures of the setup.
        int faults = 0;
        if (Prefs::getInt("kept") != 1) faults |= 1;
        if (Prefs::hasKey("added")) faults |= 2;
        if (Prefs::getString("name") != "first") faults |= 4;
        if (!log.contains("could not save \"kept\"") || !log.contains("previous value stays")) {
            faults |= 8;
        }
        _exit(faults);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 value changed, 2 key added, 4 text changed, 8 no log";

    // The limit ended with the child, so the parent checks the file itself under normal
    // conditions.
    engine::prefs::open(prefs.path());
    EXPECT_EQ(Prefs::getInt("kept"), 1);
    EXPECT_FALSE(Prefs::hasKey("added"));
    EXPECT_EQ(integrityOf(prefs.path()), "ok");
}

TEST(PrefsStore, DefaultPathFollowsTheEnvironment) {
    // Restores the variables when the test ends, even if a check fails.
    EnvGuard guard;
    using Env = std::optional<std::string>;
    struct Case {
        // In order of precedence: the first names the file itself, the other two a folder to build
        // on. An empty first value counts as unset, and a relative XDG_DATA_HOME is passed over in
        // favour of HOME.
        Env highwayPrefs, xdgDataHome, home;
        fs::path expected;
    } cases[] = {
        {"/saves/mine.sqlite", "/data", "/home/p", "/saves/mine.sqlite"},
        {std::nullopt, "/data", "/home/p", "/data/highway/prefs.sqlite"},
        {"", "/data", "/home/p", "/data/highway/prefs.sqlite"},
        {std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/highway/prefs.sqlite"},
        {std::nullopt, "relative/dir", "/home/p", "/home/p/.local/share/highway/prefs.sqlite"},
    };
    for (const auto& c : cases) {
        // The three are set or unset for each case, so nothing carries over from the one before.
        EnvGuard::set("HIGHWAY_PREFS", c.highwayPrefs);
        EnvGuard::set("XDG_DATA_HOME", c.xdgDataHome);
        EnvGuard::set("HOME", c.home);
        EXPECT_EQ(engine::prefs::defaultPath(), c.expected);
    }
}

TEST(PrefsStore, FirstUseOpensTheDefaultPathAndCreatesItsFolders) {
    EnvGuard guard;
    TempPrefs prefs;
    // With no store open, the next use of Prefs has to choose a location by itself.
    engine::prefs::close();
    fs::path chosen = prefs.folder() / "deep" / "er" / "save.sqlite";
    setenv("HIGHWAY_PREFS", chosen.c_str(), 1);

    // No open call comes before this: the write itself opens the store at the path from the
    // environment and creates "deep" and "er" on the way.
    Prefs::setInt("Currency", 321);
    EXPECT_EQ(engine::prefs::current().path(), chosen);
    engine::prefs::close();
    EXPECT_TRUE(fs::is_regular_file(chosen));
    // Opened by explicit path, which shows that the value went into the chosen file.
    engine::prefs::open(chosen);
    EXPECT_EQ(Prefs::getInt("Currency"), 321);
}
