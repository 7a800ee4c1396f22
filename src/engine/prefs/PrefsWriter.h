#pragma once
// Writes the saved game's values: the last value set under each key waits in a pending map
// (whose entries stay once committed, so setting a key again allocates nothing) and a
// thread of its own commits it, so a save never holds up a frame, not even while
// another program holds the database's write lock. A store that lives in memory has no
// lock to wait for and is written at once, on the caller's thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs {

using Value = std::variant<int32_t, std::string>;

class PrefsWriter {
public:
    /// Writes through `db`. With `ownThread` the writer takes the connection over (no other
    /// thread may use it again) and closes it; otherwise `db` stays the caller's and every
    /// call commits before it returns. `location` names the store in messages.
    PrefsWriter(sqlite3* db, bool ownThread, std::string location);
    /// Commits what still waits, retrying a locked file for a few seconds, then ends the
    /// thread; what it could not commit is reported through takeMessages(). Later sets are
    /// not written.
    void stop();
    ~PrefsWriter();
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    /// Queues `value` under `key`, replacing a value still waiting there.
    void set(std::string_view key, Value value);
    /// Copies the value stored under `key` to the prefs_aside table before any later value
    /// of the key is committed; `found` says what it was.
    void keepAside(std::string_view key, std::string found);
    /// The value waiting under `key`, if one does.
    std::optional<Value> pending(std::string_view key) const;
    /// Waits until nothing waits or `limit` has passed; true when everything was committed
    /// or has failed for good (a failure is reported through takeMessages()).
    bool flush(std::chrono::milliseconds limit);
    /// Lines for the log, gathered on the writer's thread; the log belongs to the main thread.
    std::vector<std::string> takeMessages();

private:
    struct Entry {
        std::optional<Value> value;
        std::string asideReason;  // non-empty: copy the stored value aside first
        uint64_t serial = 0;      // which set this is, so a newer one is not dropped
        bool waiting = false;     // false once committed or given up: an idle entry
    };
    // What the thread commits: the first `size` items; the rest keep their strings'
    // room for later batches.
    struct Batch {
        std::vector<std::pair<std::string, Entry>> items;
        size_t size = 0;
        const std::pair<std::string, Entry>* begin() const { return items.data(); }
        const std::pair<std::string, Entry>* end() const { return items.data() + size; }
        const std::pair<std::string, Entry>& operator[](size_t i) const { return items[i]; }
        const std::pair<std::string, Entry>& front() const { return items.front(); }
    };
    enum class Result { Committed, Failed, Busy };

    void run();
    /// Commits the batch in one transaction, or key by key when that fails; fills `results`.
    /// Applies `change` to the key's waiting entry (or commits it at once without a thread).
    template <typename Change>
    void enqueue(std::string_view key, Change change);
    void commit(const Batch& batch, std::vector<Result>& results);
    Result commitOne(const std::pair<std::string, Entry>& item, bool ownTransaction);
    /// After a commit: drops what was committed or failed, unless it was set again meanwhile.
    void settle(const Batch& batch, const std::vector<Result>& results);
    bool prepare();
    bool exec(const char* sql);
    std::string lastError() const;

    sqlite3* db_;
    const bool ownThread_;
    const std::string location_;
    sqlite3_stmt* set_ = nullptr;
    std::string failure_;  // the reason of the last failed statement

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // something to write, or stop
    std::condition_variable settled_;  // a commit finished
    using Pending = std::map<std::string, Entry, std::less<>>;
    Pending pending_;
    // Map nodes made up front with room for a key, so the first set of a key in a run (an
    // achievement reached in the middle of a drive) allocates nothing.
    std::vector<Pending::node_type> spareNodes_;
    size_t waiting_ = 0;  // entries of pending_ that wait to be committed
    std::vector<std::string> messages_;
    uint64_t nextSerial_ = 1;
    bool busy_ = false;  // the thread is committing a batch taken from pending_
    bool stop_ = false;
    std::chrono::steady_clock::time_point giveUpAt_{};
    std::thread thread_;
};

}  // namespace engine::prefs
