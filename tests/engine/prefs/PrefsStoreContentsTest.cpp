// What the store makes of files it did not write the way it expects: values of another kind,
// a read-only saved game, and databases of other programs.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace fs = std::filesystem;
using engine::Prefs;
using testsupport::TempPrefs;

namespace {

/// Runs SQL on the file with SQLite itself; each row comes back as "a|b|c".
std::vector<std::string> query(const fs::path& path, const std::string& sql) {
    // Works on a connection of its own, apart from the store, both to plant rows and to inspect
    // what the store left. The create flag lets it start a database where no file exists.
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        // SQLite can hand back a handle even when opening fails, so it has to be closed here too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return rows;
    }
    // Captures nothing, so that it converts to the C callback SQLite takes; the rows arrive
    // through the void pointer instead. An SQL NULL comes as a null pointer and turns into empty
    // text: 1, NULL, 'x' gives "1||x". Returning 0 lets the query go on.
    auto collect = [](void* out, int columns, char** values, char**) {
        std::string row;
        for (int i = 0; i < columns; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    // The message belongs to SQLite's allocator and was needed for the failure text above; freeing
    // null does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

// Binary mode keeps the bytes exact for the before and after comparisons. A file that cannot be
// opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t linesContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Collects the log lines of a test, to count them as well as search them.
class LogLines {
public:
    // The sink holds a pointer to this object, so the destructor must remove it before the object
    // goes.
    LogLines() : id_(engine::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~LogLines() { engine::removeLogSink(id_); }
    // A copy would share the id and remove the same sink a second time, while the sink kept
    // filling the first object.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    // Must stay declared before id_: members are built in this order, and the sink registered
    // while id_ is initialised writes into this vector.
    std::vector<std::string> lines;

private:
    engine::LogSinkId id_;
};

}  // namespace

// Plants a value of the wrong kind behind the store's back, then plays through a session: reads
// give the default, a write succeeds, and the planted value turns up unchanged in prefs_aside.
TEST(PrefsStoreContents, ValueOfAnotherKindIsReportedKeptAsideAndNeverLost) {
    struct Case {
        const char* name;
        // Pasted unquoted into the INSERT, so the literal itself decides which kind SQLite stores.
        const char* stored;  // an SQL literal
        bool readAsText;     // read with getString instead of getInt
        const char* reported;
    } cases[] = {
        {"text", "'10000 coins'", false, "the text \"10000 coins\""},
        {"text of digits", "'10000'", false, "the text \"10000\""},
        {"real", "12.5", false, "the real number 12.5"},
        {"blob", "x'00ff10'", false, "a blob of 3 bytes"},
        {"NULL", "NULL", false, "NULL"},
        {"above the range", "5000000000", false, "the whole number 5000000000, outside the 32-bit range"},
        {"below the range", "-2147483649", false, "the whole number -2147483649, outside the 32-bit range"},
        {"number read as text", "42", true, "the whole number 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPrefs prefs;
        const std::string key = c.readAsText ? "Playercar1(Clone)BodyColor" : "Currency";
        // Makes the store write its file and table before the raw INSERT needs them, and leaves a
        // healthy neighbour key to check later.
        Prefs::setInt("TotalPlayedCount", 3);
        engine::prefs::close();
        query(prefs.path(), "INSERT INTO prefs (key, value) VALUES ('" + key + "', " + c.stored + ")");
        // Asks for kind and quoted form, since plain text could not tell 10000 from '10000': the
        // text of digits gives "text|'10000'", the real number "real|12.5".
        const std::string original = query(
            prefs.path(), "SELECT typeof(value), quote(value) FROM prefs WHERE key = '" + key + "'")[0];

        {
            // This block ends the first capture before the second one starts, so the counts below
            // belong to a single session.
            LogLines log;
            engine::prefs::open(prefs.path());
            if (c.readAsText) {
                EXPECT_EQ(Prefs::getString(key, "fallback"), "fallback");
                // Read again on purpose: the second read must give the same default without a
                // second report.
                EXPECT_EQ(Prefs::getString(key, "fallback"), "fallback");
                Prefs::setString(key, "AAAAgD8=");
            } else {
                EXPECT_EQ(Prefs::getInt(key, 250), 250);
                EXPECT_EQ(Prefs::getInt(key, 250), 250);
                // The game adds its reward to the default and stores the sum.
                Prefs::setInt(key, Prefs::getInt(key, 250) + 100);
            }
            EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), 3) << "other keys read as before";
            EXPECT_EQ(linesContaining(log.lines, "\"" + key + "\""), 1u) << "reported once, naming the key";
            EXPECT_EQ(linesContaining(log.lines, c.reported), 1u) << "and what was found";
            EXPECT_EQ(linesContaining(log.lines, "prefs_aside"), 1u);
            // Closed before the raw queries below, so that they see what the session left in the
            // file.
            engine::prefs::close();
        }

        // The stored value survives, exactly as it was, beside the game's new one.
        EXPECT_EQ(query(prefs.path(), "SELECT typeof(value), quote(value) FROM prefs_aside WHERE key = '" + key + "'"),
                  std::vector<std::string>{original});
        // One row in total: repeated reads and the write added no further copies.
        EXPECT_EQ(query(prefs.path(), "SELECT count(*) FROM prefs_aside"), std::vector<std::string>{"1"});
        LogLines log;
        engine::prefs::open(prefs.path());
        if (c.readAsText) {
            EXPECT_EQ(Prefs::getString(key), "AAAAgD8=");
        } else {
            // The default plus the reward, 250 + 100, and not the planted value.
            EXPECT_EQ(Prefs::getInt(key), 350);
        }
        EXPECT_EQ(linesContaining(log.lines, "holds"), 0u) << "the new value is of the right kind";
    }
}

// The store is opened in a child process that cannot write the file, because permission bits do
// not stop root. The child returns its findings as exit status bits; the parent then compares the
// file with its earlier bytes.
TEST(PrefsStoreContents, ReadOnlySavedGameIsPlayedFromMemoryAndLeftAsItWas) {
    TempPrefs prefs;
    Prefs::setInt("Currency", 777);
    Prefs::setString("Playercar1(Clone)BodyColor", "AAAAgD8=");
    engine::prefs::close();
    // Root may write any file, so the child gives up root first; the folder stays open to
    // it for SQLite's shared-memory index, and the folders above let it pass.
    ASSERT_EQ(chmod(prefs.folder().c_str(), 0777), 0);
    for (fs::path up = prefs.folder().parent_path(); up != up.root_path(); up = up.parent_path()) {
        fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
    }
    ASSERT_EQ(chmod(prefs.path().c_str(), 0444), 0);
    const std::string before = readFile(prefs.path());

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        // The fault bits add up to 31 at most, so 64 cannot be mistaken for a mix of them.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(64);
        // Test assertions in the child would not reach the parent's results, so faults are
        // gathered as bits: status 6 means no message (2) and values missing (4).
        int faults = 0;
        {
            engine::LogCapture log;
            // False here means that changes will not be kept; the saved values must still be
            // readable, as checked below.
            if (engine::prefs::open(prefs.path())) faults |= 1;
            if (!log.contains(prefs.path().string() + " is read-only") || !log.contains("will not be kept"))
                faults |= 2;
            if (Prefs::getInt("Currency") != 777 || Prefs::getString("Playercar1(Clone)BodyColor") != "AAAAgD8=") {
                faults |= 4;
            }
            Prefs::setInt("Currency", 900);
            if (Prefs::getInt("Currency") != 900) faults |= 8;
            if (log.contains("could not save")) faults |= 16;
            engine::prefs::close();
        }
        // Leaves without running destructors or exit handlers, so the child does not clean up what
        // the parent still uses.
        _exit(faults);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 opened as usable, 2 no message, 4 values missing, 8 set not seen, "
                                         "16 a save failed";
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of the database.
    EXPECT_TRUE(readFile(prefs.path()) == before) << "the file changed";
    ASSERT_EQ(chmod(prefs.path().c_str(), 0644), 0);
    engine::prefs::open(prefs.path());
    // The child's 900 stayed in its own memory; the file still gives the first value.
    EXPECT_EQ(Prefs::getInt("Currency"), 777);
}

// A database is taken as foreign if it holds anything unexpected, even beside a table laid out
// like ours, or if our table has other columns. Opening must then return false, name what was
// found and leave the folder as it was.
TEST(PrefsStoreContents, AnotherProgramsDatabaseIsLeftUntouched) {
    struct Case {
        const char* name;
        const char* schema;
        const char* reported;
    } cases[] = {
        {"other tables", "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES (1, 'ann');",
         "table users"},
        {"our table beside others",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; CREATE TABLE stats (n);",
         "table stats"},
        {"a table of our name laid out otherwise", "CREATE TABLE prefs (id INTEGER PRIMARY KEY, data BLOB);",
         "columns id, data"},
        {"only a view", "CREATE VIEW answer AS SELECT 42;", "view answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPrefs prefs;
        engine::prefs::close();
        fs::remove(prefs.path());  // the fixture's own saved game
        query(prefs.path(), c.schema);
        // Taken after the raw connection has closed, so the later comparison covers just what the
        // store did.
        const std::string before = readFile(prefs.path());

        engine::LogCapture log;
        EXPECT_FALSE(engine::prefs::open(prefs.path()));
        EXPECT_TRUE(log.contains(prefs.path().string() + " is not a saved game of this game"));
        EXPECT_TRUE(log.contains(c.reported));
        EXPECT_TRUE(log.contains("left untouched"));
        Prefs::setInt("Currency", 10);
        EXPECT_EQ(Prefs::getInt("Currency"), 10) << "the run goes on in memory";
        // Closing comes before the comparison, so a write made on the way out would be noticed
        // too.
        engine::prefs::close();

        EXPECT_TRUE(readFile(prefs.path()) == before) << "the file changed";
        std::vector<fs::path> files;
        // Lists the whole folder, so leftover "-wal" or "-shm" files would show as well as a
        // renamed copy.
        for (const auto& entry : fs::directory_iterator(prefs.folder())) files.push_back(entry.path().filename());
        EXPECT_EQ(files, std::vector<fs::path>{"prefs.sqlite"}) << "nothing moved aside, no log left behind";
    }
}

// SQLite treats a file of zero bytes as an empty database, so there is nothing foreign or damaged
// in it and the store may take it over.
TEST(PrefsStoreContents, EmptyFileBecomesASavedGame) {
    TempPrefs prefs;
    engine::prefs::close();
    std::ofstream(prefs.path(), std::ios::trunc).close();
    EXPECT_TRUE(engine::prefs::open(prefs.path()));
    Prefs::setInt("Currency", 5);
    // Reopening makes the next read come from the file rather than from values held by the
    // session.
    prefs.reopen();
    EXPECT_EQ(Prefs::getInt("Currency"), 5);
}
