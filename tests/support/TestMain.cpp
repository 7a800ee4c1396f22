// The one main of both test programs.
#include <gtest/gtest.h>

#include <dlfcn.h>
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

/// Mesa's EGL driver leaks a little at exit, reported without a usable stack because the
/// driver is unloaded by then. Keeping the software renderer loaded for the whole run makes
/// that report vanish without hiding anything of ours. Harmless where there is no Mesa.
void keepMesaLoaded() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return;
}

}  // namespace

int main(int argc, char** argv) {
    keepMesaLoaded();
    // A test that forgets to open its own saved game must never touch the player's one, so
    // the default location points into a folder of this run; so do the tests' scratch
    // files, which would collide between checkouts tested at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() / "highway-tests-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        scratchFolder = pattern;
        setenv("HIGHWAY_PREFS", (scratchFolder / "prefs.sqlite").c_str(), 1);
        setenv("TMPDIR", scratchFolder.c_str(), 1);
        std::atexit(removeScratch);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
