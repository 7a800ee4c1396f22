// The main thread's cost of a save: Prefs::setInt on a saved game on disk, with the file
// free and while another connection holds its write lock (another copy of the game, a
// backup tool). The writer thread's commits are not part of the figure.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/prefs.h"

namespace {

void BM_SetInt(benchmark::State& state) {
    const bool locked = state.range(0) != 0;
    std::string folder = (std::filesystem::temp_directory_path() / "highway-bench-prefs-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot create a scratch folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "prefs.sqlite";
    engine::Prefs::open(path);
    engine::Prefs::setInt("Currency", 0);
    engine::Prefs::close();  // on disk before the other connection comes
    engine::Prefs::open(path);

    sqlite3* other = nullptr;
    sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
    if (locked && sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot take the write lock");
    }
    int32_t money = 0;
    for (auto _ : state) {
        engine::Prefs::setInt("Currency", ++money);
        benchmark::DoNotOptimize(money);
    }
    if (locked) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    engine::Prefs::close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SetInt)->ArgName("locked")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
