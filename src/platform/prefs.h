#pragma once
// The saved game: a persistent key/value store of integers and strings.
// Every set is committed before it returns, so a killed process loses nothing
// it was told was written. Reads go to the store every time (no cache here).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct Prefs {
    /// True if a value is stored under the key.
    static bool hasKey(std::string_view key);
    /// The stored 32-bit integer, or `defaultValue` when the key is missing or not an integer.
    static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
    /// Stores the value; a failed write is logged and the previous value stays.
    static void setInt(std::string_view key, int32_t value);
    /// The stored text, or `defaultValue` when the key is missing or not a string.
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    /// Stores the text; a failed write is logged and the previous value stays.
    static void setString(std::string_view key, std::string_view value);

    /// Uses the saved game at `path` for every later call, closing the one in use. False when
    /// the file could not be used (a read-only file, another program's database, no access)
    /// and this run's values stay in memory; the log says why.
    static bool open(const std::filesystem::path& path);
    /// Closes the saved game in use; the next call opens the default one again.
    static void close();
};

}  // namespace engine
