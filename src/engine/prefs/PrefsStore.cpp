/*
 * Keeps integers and texts under string keys in an SQLite file and falls back to memory when that
 * file can't be used. PrefsStore::open chooses what to do from the outcome connect reports, then
 * startWriter creates the writer that takes the sets. A read asks the writer for a value still
 * waiting before it queries the database, so a caller sees its own sets at once. The free
 * functions at the end hold the one store in use and count changes for revision. On closing, the
 * writer stops before the store's connection goes.
 */
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace engine::prefs {

namespace {
// Changes to the values seen through the store in use: sets, and stores opened or closed.
std::atomic<uint64_t> changes{0};

// The writer commits each batch of values as one transaction. WAL keeps a commit to one
// append, and synchronous=FULL makes that append reach the disk before the commit returns:
// a killed process or a dead battery loses nothing the writer has committed.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// Both queries take the key as parameter 1, the index bindKey fills. This one asks for a constant,
// so a key counts as present whatever kind of value it holds.
constexpr const char* kHas = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kGet = "SELECT value FROM prefs WHERE key = ?1";
// The tables this game makes; a database holding any other is some other program's.
constexpr const char* kOurTables[] = {"prefs", "prefs_aside", "services_achievements", "services_scores"};

// Reads on the main thread: in WAL they never wait for a writer, only for another
// connection's recovery of the log, which is short.
constexpr int kBusyTimeoutMs = 2000;
// How long flush() waits for values held up by another program's lock.
constexpr auto kFlushLimit = std::chrono::seconds(5);

// Built on the first call and destroyed at normal exit, which runs the store's destructor and
// stops its writer. The pointer has no lock of its own.
std::unique_ptr<PrefsStore>& openStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}

// Extended codes carry the primary code in their low byte, so the mask lets one test cover all the
// variants: 779 & 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

}  // namespace

// Ends with a store that has a writer, whatever connect reports. Only damage leads to moving the
// file and trying again; a locked, foreign or read-only file stays where it is.
std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& path, std::string_view whyNoPath) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    // With path_ cleared, startWriter shares the memory connection, location() names the memory
    // store in messages, and the free open() returns false.
    auto inMemory = [&store](const std::string& why) {
        logLine("Saved game: ", why, "; progress made in this run will not be kept");
        store->path_.clear();
        Connect memory = store->connect(":memory:", false);
        if (memory.outcome != Outcome::Ok) {
            // Nothing left to fall back to; every call now returns its default.
            logLine("Saved game: cannot even keep values in memory (", memory.reason, ")");
        }
        store->startWriter();
        return std::move(store);
    };

    if (path.empty()) return inMemory(std::string(whyNoPath));

    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            return inMemory("cannot create the folder " + path.parent_path().string() + " (" +
                            ec.message() + ")");
        }
    }

    // Set before connecting, because startWriter opens its second connection from path_.
    store->path_ = path;
    Connect first = store->connect(path.string(), true);
    if (first.outcome == Outcome::Ok) {
        store->startWriter();
        return store;
    }
    if (first.outcome == Outcome::Unusable) {
        // The file may be perfectly good (locked, no permission); leave it exactly as it is.
        return inMemory("cannot open " + path.string() + " (" + first.reason + ")");
    }
    if (first.outcome == Outcome::Foreign) {
        // Someone's database given by mistake: renaming or adding to it would damage it.
        return inMemory(path.string() + " is not a saved game of this game (" + first.reason +
                        "), so it is left untouched");
    }
    if (first.outcome == Outcome::ReadOnly) {
        // The player keeps what the file holds for this run; nothing is written to it.
        logLine("Saved game: ", path.string(), " is read-only (", first.reason,
                "); this run starts from its values, but progress made in it will not be kept. "
                "Make the file writable to save again");
        // connect has already put a copy of the file in memory. Clearing path_ keeps the writer on
        // that copy, and copiedFrom_ lets messages still name the file.
        store->copiedFrom_ = path.string();
        store->path_.clear();
        store->startWriter();
        return store;
    }

    std::optional<fs::path> aside = store->moveAside(path);
    if (!aside) {
        return inMemory(path.string() + " is damaged (" + first.reason +
                        ") and could not be moved aside, so it is left untouched");
    }
    logLine("Saved game: ", path.string(), " is damaged (", first.reason, "); it was moved to ",
            aside->string(), " and a fresh saved game was started");
    Connect fresh = store->connect(path.string(), true);
    if (fresh.outcome == Outcome::Ok) {
        store->startWriter();
        return store;
    }
    return inMemory("cannot create a fresh saved game at " + path.string() + " (" + fresh.reason +
                    ")");
}

// The order matters: the writer may be using db_ itself, so it has to stop before disconnect
// closes it. Messages are fetched after the stop so that those from its last work reach the log
// too.
PrefsStore::~PrefsStore() {
    if (writer_) {
        writer_->stop();
        logWriterMessages();
        writer_.reset();
    }
    disconnect();
}

// Chooses how saves are made: through a second connection to the file where there is one, or
// through db_ itself. A memory database has to share db_, since a second connection to :memory:
// would open another, empty database.
void PrefsStore::startWriter() {
    if (!path_.empty() && db_) {
        // A connection of its own: the writer's thread is the only one that ever uses it.
        sqlite3* connection = nullptr;
        // No create flag: connect has already made the file, so one that has vanished since is an
        // error here and not a new, empty database.
        int rc = sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(connection, 1);
            // This setting belongs to a connection and not to the file, so the one connect makes
            // on db_ doesn't reach the writer's connection.
            rc = sqlite3_exec(connection, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            writer_ = std::make_unique<PrefsWriter>(connection, true, location());
            return;
        }
        logLine("Saved game: cannot open a second connection to ", path_.string(), " (",
                connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc),
                "); saves wait on the caller");
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed. A null handle is accepted.
        sqlite3_close_v2(connection);
    }
    writer_ = std::make_unique<PrefsWriter>(db_, false, location());
    logWriterMessages();
}

// Opens the target and leaves db_ with both queries prepared when the outcome is Ok or ReadOnly;
// any other outcome leaves it closed. On disk the checks run from reading to writing: integrity,
// then whose database it is, then write permission, and only then the journal mode and the table.
PrefsStore::Connect PrefsStore::connect(const std::string& target, bool onDisk) {
    disconnect();
    auto fail = [this](int rc) {
        // The text belongs to the connection, so it is copied before disconnect closes it.
        std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Outcome outcome = isDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
        disconnect(true);
        return Connect{outcome, reason};
    };

    std::error_code ec;
    // Noted before opening, because SQLite makes a log of the same name itself. disconnect uses it
    // to tell a log that came with the file from one made here.
    foundLog_ = onDisk && fs::exists(target + "-wal", ec);
    int rc = sqlite3_open_v2(target.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    if (onDisk) {
        sqlite3_stmt* check = nullptr;
        // Opening reads little or nothing of the file, so this is where one that isn't a database
        // shows up. A new, empty file passes as "ok".
        rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(check);
        // No row means the check couldn't run, for example because of a lock. fail() sorts that by
        // its code, so a busy file comes out as Unusable and isn't moved aside.
        if (rc != SQLITE_ROW) return fail(rc);
        if (verdict != "ok") {
            disconnect(true);
            return {Outcome::Damaged, "integrity check: " + verdict};
        }

        // Before anything below writes to the file (the journal mode, our table).
        if (std::string foreign = foreignReason(); !foreign.empty()) {
            disconnect(true);
            return {Outcome::Foreign, foreign};
        }
        // Asked to open for writing, SQLite falls back to read-only when the system forbids writes
        // and still reports success, so it has to be asked.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            std::string error;
            if (!copyIntoMemory(&error)) {
                disconnect(true);
                return {Outcome::Unusable, "it is read-only and cannot be read: " + error};
            }
            // db_ is now the memory copy, so the queries are prepared against that and not against
            // the file.
            Connect ready = prepareStatements();
            if (ready.outcome != Outcome::Ok) return ready;
            return {Outcome::ReadOnly, "no permission to write it"};
        }

        sqlite3_stmt* mode = nullptr;
        // SQLite answers with the mode now in force and doesn't fail when it can't switch, so the
        // answer has to be read and compared.
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &mode, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(mode);
        std::string journal;
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(mode, 0);
            journal = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) return fail(rc);
        if (journal != "wal") {
            // Still safe (a rollback journal), only slower; worth knowing when it happens.
            logLine("Saved game: ", target, " cannot use a write-ahead log, using ", journal);
        }
        std::string error;
        // Needed on this connection as well, because the writer shares it when a second one can't
        // be opened.
        if (!exec("PRAGMA synchronous = FULL", &error)) {
            disconnect(true);
            return {Outcome::Unusable, error};
        }
    }

    // An existing table is left as it is. The value column has no declared type, so SQLite stores
    // integers and texts unconverted, and the type checks in getInt and getString depend on that.
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return prepareStatements();
}

// Prepares the two queries once for the life of the connection. It needs the prefs table to exist,
// and a failure closes the connection, which also finalizes a query already prepared.
PrefsStore::Connect PrefsStore::prepareStatements() {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {{kHas, &has_}, {kGet, &get_}};
    for (auto [sql, slot] : statements) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) {
            std::string reason = sqlite3_errmsg(db_);
            Outcome outcome = isDamage(rc) ? Outcome::Damaged : Outcome::Unusable;
            disconnect(true);
            return {outcome, reason};
        }
    }
    return {Outcome::Ok, {}};
}

// Returns why the database isn't this game's, or an empty string to accept it. It only reads, so a
// refused file isn't changed by the question.
std::string PrefsStore::foreignReason() {
    std::vector<std::string> others;
    bool hasPrefs = false;
    int entries = 0;
    sqlite3_stmt* schema = nullptr;
    // The underscore is a wildcard in LIKE, so it is escaped: sqlite_stat1 is left out of the
    // list, while a table called sqliteNotes stays in.
    const char* listing =
        "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    if (sqlite3_prepare_v2(db_, listing, -1, &schema, nullptr) != SQLITE_OK) return {};
    while (sqlite3_step(schema) == SQLITE_ROW) {
        ++entries;
        auto text = [schema](int column) {
            const unsigned char* t = sqlite3_column_text(schema, column);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        std::string type = text(0), name = text(1);
        // Indexes and triggers have been counted in entries by now but aren't judged by name.
        if (type != "table" && type != "view") continue;
        // Relies on "prefs" staying first in kOurTables.
        if (name == kOurTables[0]) hasPrefs = true;
        if (std::find(std::begin(kOurTables), std::end(kOurTables), name) == std::end(kOurTables)) {
            others.push_back(type + " " + name);
        }
    }
    sqlite3_finalize(schema);

    auto joined = [](const std::vector<std::string>& names) {
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
        return out;
    };
    if (!others.empty()) return "it holds " + joined(others);
    // A new file has no entries and is accepted. One holding just services_scores passes the name
    // test but has one entry and no prefs table, so it is refused.
    if (!hasPrefs) return entries > 0 ? "it has no prefs table but is not empty" : std::string();

    std::vector<std::string> columns;
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs')", -1, &info, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(info) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(info, 0);
            columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(info);
    // The names must match in number and order: value before key, or a third column, is refused.
    if (columns != std::vector<std::string>{"key", "value"}) {
        return "its prefs table has the columns " + joined(columns) + " instead of key, value";
    }
    return {};
}

// Replaces the file connection in db_ with a memory copy of the whole database. On failure db_
// still points to the file and the caller has to close it.
bool PrefsStore::copyIntoMemory(std::string* error) {
    sqlite3* memory = nullptr;
    int rc = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(memory, "main", db_, "main");
        // A step of -1 copies every page in one call and reports SQLITE_DONE at the end. Backup
        // errors are kept on the destination connection, which is why the code and the message are
        // read from memory.
        rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(memory);
        if (copy) sqlite3_backup_finish(copy);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        *error = memory ? sqlite3_errmsg(memory) : sqlite3_errstr(rc);
        sqlite3_close_v2(memory);
        return false;
    }
    // The file is closed only once the copy is complete.
    disconnect(true);
    db_ = memory;
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

// Closes the connection and its queries; calling it again does nothing. Pass true when giving a
// file up: the extra steps apply if it came with a log, and a log made during this connection is
// cleaned up as usual.
void PrefsStore::disconnect(bool leaveFilesAlone) {
    if (db_ && leaveFilesAlone && foundLog_) {
        // A normal close folds the log into the file and deletes it; a file we reject must
        // keep the log it came with exactly as found, or whatever that still held is gone.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        int keep = 1;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    // Finalized before the close, because sqlite3_close_v2 keeps a connection alive while it has
    // open statements. Null statements are accepted, so this also works when preparing stopped
    // halfway.
    for (sqlite3_stmt** stmt : {&has_, &get_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Renames the file together with its log and index and returns the new path. The connection has to
// be closed first, so that SQLite isn't working on files while their names change.
std::optional<fs::path> PrefsStore::moveAside(const fs::path& path) {
    disconnect();
    std::string base = ".corrupt-" + timestamp();
    fs::path target = withSuffix(path, base);
    std::error_code ec;
    // Two failures within one second must not overwrite the first copy.
    for (int n = 2; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n) {
        // The first name ends in .corrupt- and the time; if that is taken, the same name is tried
        // with -2, then -3, until neither the file nor its log exists.
        target = withSuffix(path, base + "-" + std::to_string(n));
    }
    fs::rename(path, target, ec);
    if (ec) {
        logLine("Saved game: cannot rename ", path.string(), " to ", target.string(), " (",
                ec.message(), ")");
        return std::nullopt;
    }
    // The log and index belong to the damaged file; a fresh database must not pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = withSuffix(path, suffix);
        if (!fs::exists(side, ec)) continue;
        // The side files take the new name plus their own suffix, so SQLite still finds the log if
        // someone opens the moved database.
        fs::rename(side, withSuffix(target, suffix), ec);
        if (ec) {
            fs::remove(side, ec);
            if (ec) {
                logLine("Saved game: cannot move ", side.string(), " aside (", ec.message(), ")");
                return std::nullopt;
            }
        }
    }
    return target;
}

// SQLite allocates the message, so it is copied and then freed here. The error pointer may be null
// when the caller wants only the result.
bool PrefsStore::exec(const char* sql, std::string* error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// The statement must have been reset since its last step, or SQLite refuses the binding. The
// length is passed because a string_view needn't end in a zero, and SQLITE_TRANSIENT makes SQLite
// copy the key, so the caller's text needn't outlive the call.
bool PrefsStore::bindKey(sqlite3_stmt* stmt, std::string_view key) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return false;
    // A null pointer would bind SQL NULL; the empty key is a key like any other.
    const char* data = key.data() ? key.data() : "";
    return sqlite3_bind_text(stmt, 1, data, static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

std::string PrefsStore::location() const {
    if (!path_.empty()) return path_.string();
    if (!copiedFrom_.empty()) return "the in-memory copy of " + copiedFrom_;
    return "the in-memory saved game";
}

// Writer messages are collected and logged here, on the calling thread. The store's reads and sets
// start with this, so a message from the writer's thread waits until the next call.
void PrefsStore::logWriterMessages() {
    if (!writer_) return;
    for (const std::string& line : writer_->takeMessages()) logLine(line);
}

namespace {
/// What a stored value is, for a message: its kind and, where short, the value.
std::string describeValue(sqlite3_stmt* stmt) {
    // Needs the statement on a row, so callers use it before resetting. The type is read first
    // because fetching a value as another type can convert it.
    switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
            // 3000000000 is a valid SQLite integer but above 2147483647, so the message says it is
            // outside the range.
            bool fits = v >= INT32_MIN && v <= INT32_MAX;
            return "the whole number " + std::to_string(v) + (fits ? "" : ", outside the 32-bit range");
        }
        case SQLITE_FLOAT: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(stmt, 0));
            return std::string("the real number ") + text;
        }
        case SQLITE_TEXT: {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            std::string shown(t ? reinterpret_cast<const char*>(t) : "",
                              static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            // Counted in bytes: a text of 45 bytes shows its first 40 and three dots.
            constexpr size_t kShown = 40;
            if (shown.size() > kShown) shown = shown.substr(0, kShown) + "...";
            return "the text \"" + shown + "\"";
        }
        case SQLITE_BLOB:
            return "a blob of " + std::to_string(sqlite3_column_bytes(stmt, 0)) + " bytes";
        default:
            return "NULL";
    }
}
}  // namespace

// Tells of a stored value of the wrong kind once per key, however often it is read, and hands its
// description to the writer. The readers reset their query before calling this, as the writer may
// share their connection.
void PrefsStore::reportMisfit(std::string_view key, std::string_view wanted, std::string found) {
    if (!reported_.emplace(key).second) return;
    std::string kept = !path_.empty() ? "; it is copied to the prefs_aside table before anything replaces it"
                       : !copiedFrom_.empty() ? "; the file is not written in this run"
                                              : "";
    logLine("Saved game: \"", key, "\" in ", location(), " holds ", found, ", not ", wanted, kept,
            ", and the game's default is used");
    writer_->keepAside(key, std::move(found));
    logWriterMessages();
}

// True for a value of any kind, so a key can exist while getInt and getString both return nothing
// for it.
bool PrefsStore::has(std::string_view key) {
    logWriterMessages();
    if (auto waiting = writer_->pending(key)) return true;
    if (!has_ || !bindKey(has_, key)) return false;
    int rc = sqlite3_step(has_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        logLine("Saved game: cannot read \"", key, "\" from ", location(), " (", sqlite3_errmsg(db_),
                ")");
    }
    // Ends the read. A query left on its row would refuse the next key and keep an old view of the
    // database open.
    sqlite3_reset(has_);
    return rc == SQLITE_ROW;
}

// Returns nothing when the key is missing, can't be read or holds something other than a 32-bit
// integer. A real number such as 3.0 counts as a misfit too.
std::optional<int32_t> PrefsStore::getInt(std::string_view key) {
    logWriterMessages();
    if (auto waiting = writer_->pending(key)) {
        if (const auto* number = std::get_if<int32_t>(&*waiting)) return *number;
        // A waiting text will replace what the database holds, so the stored value isn't
        // consulted.
        return std::nullopt;
    }
    if (!get_ || !bindKey(get_, key)) return std::nullopt;
    std::optional<int32_t> out;
    std::string misfit;
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(get_, 0);
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int32_t>(v);
        }
        // Described now, while the row is still there, and reported after the reset.
        if (!out) misfit = describeValue(get_);
    } else if (rc != SQLITE_DONE) {
        logLine("Saved game: cannot read \"", key, "\" from ", location(), " (", sqlite3_errmsg(db_),
                ")");
    }
    sqlite3_reset(get_);
    if (!misfit.empty()) reportMisfit(key, "a 32-bit whole number", misfit);
    return out;
}

std::optional<std::string> PrefsStore::getString(std::string_view key) {
    logWriterMessages();
    if (auto waiting = writer_->pending(key)) {
        if (auto* text = std::get_if<std::string>(&*waiting)) return std::move(*text);
        return std::nullopt;
    }
    if (!get_ || !bindKey(get_, key)) return std::nullopt;
    std::optional<std::string> out;
    std::string misfit;
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
            // The bytes are copied before the reset frees them, and the size is passed so that a
            // zero byte inside the text doesn't cut it short.
            const unsigned char* text = sqlite3_column_text(get_, 0);
            int size = sqlite3_column_bytes(get_, 0);
            out.emplace(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
        } else {
            misfit = describeValue(get_);
        }
    } else if (rc != SQLITE_DONE) {
        logLine("Saved game: cannot read \"", key, "\" from ", location(), " (", sqlite3_errmsg(db_),
                ")");
    }
    sqlite3_reset(get_);
    if (!misfit.empty()) reportMisfit(key, "text", misfit);
    return out;
}

// The read inside the comparison has a second use: a misfit under this key is reported and handed
// to keepAside before the new value reaches the writer. A missing key compares unequal, so a value
// equal to the game's default is still stored.
void PrefsStore::setInt(std::string_view key, int32_t value) {
    // Some screens write the same value every frame; only a change is worth a disk sync.
    if (getInt(key) == value) return;
    // Counts accepted sets, not commits: the new value is readable from here on, while the disk
    // may get it later.
    ++changes;
    writer_->set(key, value);
    logWriterMessages();
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    if (getString(key) == value) return;
    if (value.size() > static_cast<size_t>(INT_MAX)) {
        logLine("Saved game: cannot save \"", key, "\", the text is too long");
        return;
    }
    ++changes;
    writer_->set(key, std::string(value));
    logWriterMessages();
}

// Waits up to five seconds for the writer, and returns false if it couldn't finish.
bool PrefsStore::flush() {
    bool done = writer_->flush(std::chrono::duration_cast<std::chrono::milliseconds>(kFlushLimit));
    logWriterMessages();
    return done;
}

// Returns each key with SQLite's name for the kind of its value, such as "integer" or "text", in
// key order. Misfits are listed too.
std::vector<std::pair<std::string, std::string>> PrefsStore::keys() {
    // The query sees just what is in the database, so waiting sets go in first. If the flush runs
    // out of time, the list is made without them.
    flush();
    std::vector<std::pair<std::string, std::string>> out;
    sqlite3_stmt* all = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, "SELECT key, typeof(value) FROM prefs ORDER BY key", -1, &all, nullptr) != SQLITE_OK) {
        if (db_) logLine("Saved game: cannot list the keys of ", location(), " (", sqlite3_errmsg(db_), ")");
        return out;
    }
    while (sqlite3_step(all) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
        if (key && kind) out.emplace_back(key, kind);
    }
    sqlite3_finalize(all);
    return out;
}

// Closes the old store before making the new one. Plain assignment would open the new store while
// the old writer was still running, perhaps on the same file. The result is true only when values
// go to disk, so a read-only file gives false and a damaged one that was replaced gives true.
bool open(const fs::path& path) {
    close();
    // An empty path is a caller's choice (a replay's copy of a saved game, a fuzzer), not a
    // data folder that could not be found.
    openStore() = PrefsStore::open(path, "kept in memory as asked");
    ++changes;
    return !openStore()->path().empty();
}

// The change counter goes up even if no store was open. The next call to current() opens the
// default path again.
void close() {
    openStore().reset();
    ++changes;
}

// With no store open there is nothing to write, so this is true and opens none.
bool flush() { return !openStore() || openStore()->flush(); }

// Tries HIGHWAY_PREFS as a full file path, then XDG_DATA_HOME, then the home folder from HOME or
// the user database. An empty result makes PrefsStore::open keep the values in memory.
fs::path defaultPath() {
    if (const char* chosen = std::getenv("HIGHWAY_PREFS"); chosen && *chosen) return chosen;
    fs::path data;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        data = xdg;
    } else {
        fs::path home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else {
            // The strings in the entry point into this buffer, so the folder is copied to home
            // before the buffer goes.
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
                found->pw_dir && *found->pw_dir) {
                home = found->pw_dir;
            }
        }
        if (home.empty()) return {};
        data = home / ".local" / "share";
    }
    return data / "highway" / "prefs.sqlite";
}

// The reference holds until the next open() or close(), which destroys the store behind it.
PrefsStore& current() {
    auto& store = openStore();
    if (!store) {
        store = PrefsStore::open(defaultPath());
        ++changes;
    }
    return *store;
}

// Compare it with an earlier result to learn whether values may have changed. It doesn't open a
// store, and the counter is atomic, so any thread may ask.
uint64_t revision() { return changes.load(); }

}  // namespace engine::prefs
