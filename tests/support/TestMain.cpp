// The one main of both test programs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path scratchFolder;

void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratchFolder, ec);
}

}  // namespace

int main(int argc, char** argv) {
    // A test that forgets to open its own saved game must never touch the player's one, so
    // the default location points into a folder of this run.
    std::string pattern = (std::filesystem::temp_directory_path() / "highway-tests-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        scratchFolder = pattern;
        setenv("HIGHWAY_PREFS", (scratchFolder / "prefs.sqlite").c_str(), 1);
        std::atexit(removeScratch);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
