#pragma once
// The saved game on disk: one SQLite connection holding a single key/value table.
//
// engine::Prefs (platform/prefs.h) forwards every call to the store opened here. The app
// opens the path given on its command line; anything that reads or writes before that
// gets the default path, opened on first use. Reads run on the caller's connection and see
// the values still waiting in the writer first; writes go through the PrefsWriter.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs/PrefsWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs {

class PrefsStore {
public:
    /// Opens or creates the store at `path`, creating its folders. A damaged file is moved
    /// aside and replaced by a fresh one; when no file can be used at all (or `path` is
    /// empty) the store lives in memory for this run. A read-only saved game is copied into
    /// memory, and a database of another program is left untouched. Never returns null.
    /// `whyNoPath` is what the log says of an empty `path`.
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& path,
                                            std::string_view whyNoPath = "no data folder found");
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool has(std::string_view key);
    /// Empty when the key is missing, holds anything but a 32-bit integer, or cannot be read.
    /// A value of another kind is reported once and copied aside (see PrefsWriter).
    std::optional<int32_t> getInt(std::string_view key);
    /// Empty when the key is missing, holds anything but text, or cannot be read; a value of
    /// another kind is reported and copied aside as by getInt.
    std::optional<std::string> getString(std::string_view key);
    /// Hands the value to the writer and returns; reads see it at once. Writing the value
    /// already stored costs one read.
    void setInt(std::string_view key, int32_t value);
    void setString(std::string_view key, std::string_view value);
    /// Waits until every value set so far is on disk or has failed, for up to a few seconds
    /// while another program holds the file's lock; false when some still wait.
    bool flush();
    /// Every stored key with its kind ("integer", "text" or another of SQLite's), in key
    /// order, after waiting for what is still to be written (see flush).
    std::vector<std::pair<std::string, std::string>> keys();

    /// The file behind the store; empty when it lives in memory.
    const std::filesystem::path& path() const { return path_; }
    /// The main thread's connection, for the tables that other engine services keep in the
    /// saved game (see ServiceTables); null when no store could be made at all. Valid
    /// until the store closes, so never kept across calls.
    sqlite3* connection() { return db_; }

private:
    enum class Outcome { Ok, Damaged, Unusable, Foreign, ReadOnly };
    struct Connect {
        Outcome outcome;
        std::string reason;
    };

    PrefsStore() = default;
    Connect connect(const std::string& target, bool onDisk);
    Connect prepareStatements();
    void disconnect(bool leaveFilesAlone = false);
    std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);
    /// Why the open database is not this game's saved game; empty when it is (or is new).
    std::string foreignReason();
    /// Replaces the read-only connection by an in-memory copy of its database.
    bool copyIntoMemory(std::string* error);
    void startWriter();
    bool exec(const char* sql, std::string* error);
    bool bindKey(sqlite3_stmt* stmt, std::string_view key);
    /// Reports a stored value that is not of the kind asked for, once per key and run.
    void reportMisfit(std::string_view key, std::string_view wanted, std::string found);
    void logWriterMessages();
    std::string location() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    std::filesystem::path path_;
    std::string copiedFrom_;  // the read-only file this run's values came from
    bool foundLog_ = false;   // a -wal file was there before we opened the database
    std::unique_ptr<PrefsWriter> writer_;
    std::set<std::string, std::less<>> reported_;
};

/// Opens the store at `path` for every later Prefs call, closing the one that was open.
/// Returns false when the file could not be used and this run's values stay in memory;
/// an empty `path` asks for a store in memory.
bool open(const std::filesystem::path& path);
/// Closes the open store, writing what still waits; the next Prefs call opens defaultPath()
/// again.
void close();
/// Waits until every value set so far is on disk (see PrefsStore::flush); true when nothing
/// is open.
bool flush();
/// HIGHWAY_PREFS when set, otherwise highway/prefs.sqlite in $XDG_DATA_HOME or
/// ~/.local/share. Empty when no home folder can be found.
std::filesystem::path defaultPath();
/// The store Prefs calls use, opening defaultPath() if nothing is open yet.
PrefsStore& current();
/// Grows with every value set that changes a value and with every store opened or closed.
uint64_t revision();

}  // namespace engine::prefs
