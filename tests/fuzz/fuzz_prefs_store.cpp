// One input as the bytes of the saved-game file: the store opens it (or moves it aside as
// damaged), reads the keys the game reads, and must keep a value it was told to save.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/prefs/PrefsStore.h"
#include "platform/log.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("highway-fuzz-prefs-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = engine::prefs::PrefsStore::open(file);
        for (const char* key : {"soundz", "lvldesc", "Currency", "ControllerType", "SelectedPlayerCarIndex",
                                "SelectedModeIndex", "TotalPlayedCount", "Achievements_5", ""}) {
            (void)store->has(key);
            (void)store->getInt(key);
            (void)store->getString(key);
        }
        store->setInt("Currency", 1234);
        store->setString("lvldesc", "fuzz");
        if (store->getInt("Currency") != 1234 || store->getString("lvldesc") != "fuzz") {
            // Whatever the file held, a value the store accepted must read back.
            engine::logLine("the store lost a value it was told to save");
            std::abort();
        }
    }
    fs::remove_all(dir, ec);
    return 0;
}
