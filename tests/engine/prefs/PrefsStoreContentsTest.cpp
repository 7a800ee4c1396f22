// What the store makes of files it did not write the way it expects: a read-only saved
// game and databases of other programs.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return rows;
    }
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
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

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
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(64);
        int faults = 0;
        {
            engine::LogCapture log;
            if (engine::prefs::open(prefs.path())) faults |= 1;
            if (!log.contains(prefs.path().string() + " is read-only") || !log.contains("will not be kept")) faults |= 2;
            if (Prefs::getInt("Currency") != 777 || Prefs::getString("Playercar1(Clone)BodyColor") != "AAAAgD8=") {
                faults |= 4;
            }
            Prefs::setInt("Currency", 900);
            if (Prefs::getInt("Currency") != 900) faults |= 8;
            if (log.contains("could not save")) faults |= 16;
            engine::prefs::close();
        }
        _exit(faults);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 opened as usable, 2 no message, 4 values missing, 8 set not seen, "
                                         "16 a save failed";
    EXPECT_TRUE(readFile(prefs.path()) == before) << "the file changed";
    ASSERT_EQ(chmod(prefs.path().c_str(), 0644), 0);
    engine::prefs::open(prefs.path());
    EXPECT_EQ(Prefs::getInt("Currency"), 777);
}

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
        const std::string before = readFile(prefs.path());

        engine::LogCapture log;
        EXPECT_FALSE(engine::prefs::open(prefs.path()));
        EXPECT_TRUE(log.contains(prefs.path().string() + " is not a saved game of this game"));
        EXPECT_TRUE(log.contains(c.reported));
        EXPECT_TRUE(log.contains("left untouched"));
        Prefs::setInt("Currency", 10);
        EXPECT_EQ(Prefs::getInt("Currency"), 10) << "the run goes on in memory";
        engine::prefs::close();

        EXPECT_TRUE(readFile(prefs.path()) == before) << "the file changed";
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(prefs.folder())) files.push_back(entry.path().filename());
        EXPECT_EQ(files, std::vector<fs::path>{"prefs.sqlite"}) << "nothing moved aside, no log left behind";
    }
}

TEST(PrefsStoreContents, EmptyFileBecomesASavedGame) {
    TempPrefs prefs;
    engine::prefs::close();
    std::ofstream(prefs.path(), std::ios::trunc).close();
    EXPECT_TRUE(engine::prefs::open(prefs.path()));
    Prefs::setInt("Currency", 5);
    prefs.reopen();
    EXPECT_EQ(Prefs::getInt("Currency"), 5);
}
