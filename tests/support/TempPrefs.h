#pragma once
// A saved game of its own for one test: a fresh folder, the store opened in it, and both
// gone again when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/prefs.h"

namespace testsupport {

class TempPrefs {
public:
    TempPrefs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "highway-prefs-XXXXXX").string();
        // Without a folder of its own the test would write next to whatever runs it.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        folder_ = pattern;
        path_ = folder_ / "prefs.sqlite";
        engine::Prefs::open(path_);
    }
    ~TempPrefs() {
        engine::Prefs::close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& path() const { return path_; }
    /// Closes and opens the same file again, as a restart of the game would.
    void reopen() {
        engine::Prefs::close();
        engine::Prefs::open(path_);
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace testsupport
