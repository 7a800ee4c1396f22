#include "engine/prefs/PrefsWriter.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace engine::prefs {

namespace {

constexpr const char* kSet =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// A value the game could not read is copied here before anything replaces it, once per
// distinct value, so the player's balance can be recovered by hand.
constexpr const char* kAsideSchema =
    "CREATE TABLE IF NOT EXISTS prefs_aside "
    "(key TEXT NOT NULL, value, found TEXT NOT NULL, moved_at TEXT NOT NULL)";
constexpr const char* kAside =
    "INSERT INTO prefs_aside (key, value, found, moved_at) "
    "SELECT key, value, ?2, datetime('now') FROM prefs WHERE key = ?1 AND NOT EXISTS "
    "(SELECT 1 FROM prefs_aside AS a WHERE a.key = prefs.key AND a.value IS prefs.value)";

// The writer waits this long for a lock on each attempt, off the main thread.
constexpr int kAttemptTimeoutMs = 100;
// How long closing the store keeps trying to get values past another program's lock.
constexpr auto kCloseLimit = std::chrono::seconds(5);
// Keys a run may set for the first time without allocating, and the room made for each, bytes.
constexpr size_t kSpareNodes = 32;
constexpr size_t kSpareKeyRoom = 48;

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    // A null pointer would bind SQL NULL; the empty key is a key like any other.
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(stmt, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

PrefsWriter::PrefsWriter(sqlite3* db, bool ownThread, std::string location)
    : db_(db), ownThread_(ownThread), location_(std::move(location)) {
    if (db_ && ownThread_) sqlite3_busy_timeout(db_, kAttemptTimeoutMs);
    if (db_ && sqlite3_prepare_v3(db_, kSet, -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK) {
        messages_.push_back("Saved game: cannot write to " + location_ + " (" + sqlite3_errmsg(db_) + ")");
        set_ = nullptr;
    }
    if (ownThread_) {
        Pending made;
        spareNodes_.reserve(kSpareNodes);
        for (size_t i = 0; i < kSpareNodes; ++i) {
            auto node = made.extract(made.emplace(std::to_string(i), Entry{}).first);
            node.key().reserve(kSpareKeyRoom);
            spareNodes_.push_back(std::move(node));
        }
        thread_ = std::thread([this] { run(); });
    }
}

PrefsWriter::~PrefsWriter() {
    stop();
    sqlite3_finalize(set_);
    if (ownThread_ && db_) sqlite3_close_v2(db_);
}

void PrefsWriter::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            giveUpAt_ = std::chrono::steady_clock::now() + kCloseLimit;
        }
        wake_.notify_all();
        thread_.join();
    }
}

void PrefsWriter::set(std::string_view key, Value value) {
    enqueue(key, [&](Entry& e) { e.value = std::move(value); });
}

void PrefsWriter::keepAside(std::string_view key, std::string found) {
    // A value set earlier in this run has not replaced the stored one yet: the copy is still
    // made first, in the same transaction.
    enqueue(key, [&](Entry& e) { e.asideReason = std::move(found); });
}

template <typename Change>
void PrefsWriter::enqueue(std::string_view key, Change change) {
    if (!ownThread_) {
        Batch batch;
        batch.items.emplace_back(std::string(key), Entry{});
        batch.size = 1;
        change(batch.items.front().second);
        std::vector<Result> results;
        commit(batch, results);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(key);
        if (it == pending_.end() && !spareNodes_.empty()) {
            Pending::node_type node = std::move(spareNodes_.back());
            spareNodes_.pop_back();
            node.key().assign(key);
            it = pending_.insert(std::move(node)).position;
        }
        if (it == pending_.end()) it = pending_.emplace(std::string(key), Entry{}).first;
        change(it->second);
        it->second.serial = nextSerial_++;
        if (!it->second.waiting) ++waiting_;
        it->second.waiting = true;
    }
    wake_.notify_one();
}

std::optional<Value> PrefsWriter::pending(std::string_view key) const {
    if (!ownThread_) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = pending_.find(key);
    if (it == pending_.end()) return std::nullopt;
    return it->second.value;
}

bool PrefsWriter::flush(std::chrono::milliseconds limit) {
    if (!ownThread_) return true;
    std::unique_lock lock(mutex_);
    return settled_.wait_for(lock, limit, [this] { return waiting_ == 0 && !busy_; });
}

std::vector<std::string> PrefsWriter::takeMessages() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void PrefsWriter::run() {
    std::unique_lock lock(mutex_);
    Batch batch;
    std::vector<Result> results;
    while (true) {
        wake_.wait(lock, [this] { return stop_ || waiting_ > 0; });
        if (waiting_ == 0) break;
        // Copied into the items of earlier batches, whose strings have room already.
        batch.size = 0;
        for (const auto& item : pending_) {
            if (!item.second.waiting) continue;
            if (batch.size < batch.items.size())
                batch.items[batch.size] = item;
            else
                batch.items.push_back(item);
            ++batch.size;
        }
        busy_ = true;
        lock.unlock();
        commit(batch, results);
        lock.lock();
        busy_ = false;
        settle(batch, results);
        if (stop_ && waiting_ > 0 && std::chrono::steady_clock::now() >= giveUpAt_) {
            for (const auto& [key, entry] : pending_) {
                if (!entry.waiting) continue;
                messages_.push_back("Saved game: could not save \"" + key + "\" to " + location_ +
                                    " before closing, the file stayed locked; that change is lost");
            }
            pending_.clear();
            waiting_ = 0;
        }
        settled_.notify_all();
    }
    settled_.notify_all();
}

void PrefsWriter::commit(const Batch& batch, std::vector<Result>& results) {
    results.assign(batch.size, Result::Busy);
    if (!db_ || !set_) {
        std::lock_guard lock(mutex_);
        for (const auto& [key, entry] : batch)
            messages_.push_back("Saved game: cannot save \"" + key + "\", no store is available");
        results.assign(batch.size, Result::Failed);
        return;
    }
    // One transaction (one sync) for everything that waits; a value that cannot be written
    // must not hold the others back, so a failed batch is retried key by key.
    if (batch.size > 1) {
        if (!exec("BEGIN IMMEDIATE")) {
            if (isBusy(sqlite3_extended_errcode(db_))) return;
        } else {
            bool ok = true;
            for (const auto& item : batch) {
                if (commitOne(item, false) != Result::Committed) {
                    ok = false;
                    break;
                }
            }
            if (ok && exec("COMMIT")) {
                results.assign(batch.size, Result::Committed);
                return;
            }
            bool busy = isBusy(sqlite3_extended_errcode(db_));
            if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
            if (busy) return;
        }
    }
    for (size_t i = 0; i < batch.size; ++i) {
        results[i] = commitOne(batch[i], true);
        if (results[i] == Result::Busy) break;
        if (results[i] == Result::Failed) {
            std::lock_guard lock(mutex_);
            messages_.push_back("Saved game: could not save \"" + batch[i].first + "\" to " + location_ + " (" +
                                failure_ + "); the previous value stays");
        }
    }
}

PrefsWriter::Result PrefsWriter::commitOne(const std::pair<std::string, Entry>& item, bool ownTransaction) {
    const auto& [key, entry] = item;
    int rc = SQLITE_OK;
    auto fail = [&]() {
        rc = sqlite3_extended_errcode(db_);
        failure_ = lastError();
        if (ownTransaction && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        return isBusy(rc) ? Result::Busy : Result::Failed;
    };
    if (ownTransaction && !exec("BEGIN IMMEDIATE")) return fail();
    if (!entry.asideReason.empty()) {
        // Rare, so prepared each time: the table may have come and gone with a rollback.
        if (!exec(kAsideSchema)) return fail();
        sqlite3_stmt* aside = nullptr;
        if (sqlite3_prepare_v2(db_, kAside, -1, &aside, nullptr) != SQLITE_OK) return fail();
        bool bound = bindText(aside, 1, key) && bindText(aside, 2, entry.asideReason);
        rc = bound ? sqlite3_step(aside) : SQLITE_TOOBIG;
        sqlite3_finalize(aside);
        if (rc != SQLITE_DONE) return fail();
    }
    if (entry.value) {
        bool bound = bindText(set_, 1, key);
        if (const auto* number = std::get_if<int32_t>(&*entry.value)) {
            bound = bound && sqlite3_bind_int(set_, 2, *number) == SQLITE_OK;
        } else {
            bound = bound && bindText(set_, 2, std::get<std::string>(*entry.value));
        }
        rc = bound ? sqlite3_step(set_) : SQLITE_TOOBIG;
        sqlite3_reset(set_);
        sqlite3_clear_bindings(set_);
        if (rc != SQLITE_DONE) {
            if (!bound) {
                failure_ = "the text is too long";
                if (ownTransaction && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
                return Result::Failed;
            }
            return fail();
        }
    }
    if (ownTransaction && !exec("COMMIT")) return fail();
    return Result::Committed;
}

void PrefsWriter::settle(const Batch& batch, const std::vector<Result>& results) {
    for (size_t i = 0; i < batch.size; ++i) {
        if (results[i] == Result::Busy) continue;
        auto it = pending_.find(batch[i].first);
        if (it == pending_.end()) continue;
        if (it->second.serial == batch[i].second.serial) {
            // Kept idle: the next set of the key reuses it.
            it->second.value.reset();
            it->second.asideReason.clear();
            it->second.waiting = false;
            --waiting_;
        } else if (results[i] == Result::Committed && !batch[i].second.asideReason.empty()) {
            // Set again meanwhile: the newer value still waits, the copy aside is made.
            it->second.asideReason.clear();
        }
    }
}

bool PrefsWriter::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string PrefsWriter::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace engine::prefs
