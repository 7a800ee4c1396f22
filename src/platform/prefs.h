#pragma once
// The saved game: a persistent key/value store of integers and strings.
// A set returns at once and its value is committed by a writer thread a moment later (it
// waits there, not in the game, while another program holds the file's lock); reads see
// the newest value at once, and close() writes whatever still waits. Reads of committed
// values go to the store every time (no cache here).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Prefs {
    /// True if a value is stored under the key.
    static bool hasKey(std::string_view key);
    /// The stored 32-bit integer, or `defaultValue` when the key is missing or holds anything
    /// else; a value of another kind or range is logged and kept aside, never lost.
    static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
    /// Stores the value without waiting for the disk; a failed write is logged and the
    /// previous value stays.
    static void setInt(std::string_view key, int32_t value);
    /// The stored text, or `defaultValue` when the key is missing or holds anything else
    /// (logged and kept aside as by getInt).
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    /// Stores the text as setInt stores a number.
    static void setString(std::string_view key, std::string_view value);
    /// Grows with every change this run makes to the stored values, and when the saved game
    /// in use changes: a value read while it stays the same is still the stored one (unless
    /// another program wrote the file), so a caller that reads a key every frame may keep it.
    static uint64_t revision();

    /// A stored value: a 32-bit integer or a text.
    struct Entry {
        std::string key;
        int32_t number = 0;
        std::string text;
        bool isText = false;
    };
    /// Every integer and text stored, in key order (values of other kinds are left out). Waits
    /// first for the values still being written, as close() does.
    static std::vector<Entry> entries();

    /// Uses the saved game at `path` for every later call, closing the one in use. False when
    /// the file could not be used (a read-only file, another program's database, no access)
    /// and this run's values stay in memory; the log says why.
    static bool open(const std::filesystem::path& path);
    /// Writes what still waits and closes the saved game in use (for up to a few seconds while
    /// another program holds its lock); the next call opens the default one again.
    static void close();
    /// The file of the saved game in use (opening the default one if none is open); empty
    /// when its values live in memory.
    static std::filesystem::path path();
};

}  // namespace engine
