/*
 * Forwards the game's preference calls to the store in use, which prefs::current opens at the
 * default path if none is open yet. Reads turn a missing or unfit value into the caller's default,
 * so hasKey is the way to tell a stored value from a default.
 */
#include "platform/prefs.h"

#include "engine/prefs/PrefsStore.h"

namespace engine {

bool Prefs::hasKey(std::string_view key) { return prefs::current().has(key); }

int32_t Prefs::getInt(std::string_view key, int32_t defaultValue) {
    return prefs::current().getInt(key).value_or(defaultValue);
}

void Prefs::setInt(std::string_view key, int32_t value) { prefs::current().setInt(key, value); }

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    std::optional<std::string> stored = prefs::current().getString(key);
    return stored ? std::move(*stored) : std::string(defaultValue);
}

void Prefs::setString(std::string_view key, std::string_view value) {
    prefs::current().setString(key, value);
}

uint64_t Prefs::revision() { return prefs::revision(); }

// Lists the values in key order. Kinds other than integer and text are skipped, and so is an
// integer outside 32 bits, because getInt returns nothing for it.
std::vector<Prefs::Entry> Prefs::entries() {
    std::vector<Entry> out;
    prefs::PrefsStore& store = prefs::current();
    for (auto& [key, kind] : store.keys()) {
        if (kind == "integer") {
            if (std::optional<int32_t> number = store.getInt(key)) out.push_back({key, *number, {}, false});
        } else if (kind == "text") {
            if (std::optional<std::string> text = store.getString(key)) out.push_back({key, 0, std::move(*text), true});
        }
    }
    return out;
}

bool Prefs::open(const std::filesystem::path& path) { return prefs::open(path); }

void Prefs::close() { prefs::close(); }

std::filesystem::path Prefs::path() { return prefs::current().path(); }

}  // namespace engine
