// A headless level 12 run with full traffic and the autopilot driving: simulated game
// seconds per wall second, and heap allocations per steady frame (target: none).
//
// A crash freezes the game behind the revive offer and a lost run stands still, and
// neither is driving: when the game stops, the level starts again and its loading and
// first half minute are left out of the time and the allocation count.
//
// BENCH_TRACE_ALLOCATIONS=1 prints the call stack of every allocation a measured frame
// makes to stderr.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "autopilot/Autopilot.h"
#include "platform/prefs.h"
#include "platform/engine.h"
#include "app/ComponentRegistry.h"
#include "support/AllocationCounter.h"

namespace {

/// Loads level 12, puts the autopilot in and drives past the start hold, the first
/// traffic placements and every pool's growth; again if the car crashes meanwhile.
bool startDriving(engine::Engine& engine) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!engine.loadScene(12)) return false;
        engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
        int frame = 0;
        while (frame < 60 * 30 && engine::Time::timeScale() > 0) {
            engine.runFrame();
            ++frame;
        }
        if (frame == 60 * 30) return true;
    }
    return false;
}

void BM_Level12WithAutopilot(benchmark::State& state) {
    app::registerGameComponents();
    // Per process: benchmarks of several checkouts may run at once.
    std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                  ("highway-bench-prefs-" + std::to_string(getpid()) + ".sqlite");
    std::filesystem::remove(prefs);
    engine::Prefs::open(prefs);
    engine::EngineConfig config;
    config.sound = false;
    {
        engine::Engine engine(config);
        if (!startDriving(engine)) {
            state.SkipWithError("level 12 did not load and drive");
            return;
        }
        long long allocations = 0;
        long long mark = benchsupport::allocationCount.load();
        int64_t frames = 0, restarts = 0;
        const bool trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        benchsupport::traceAllocations = trace;
        for (auto _ : state) {
            engine.runFrame();
            ++frames;
            if (engine::Time::timeScale() > 0) continue;
            state.PauseTiming();
            benchsupport::traceAllocations = false;
            allocations += benchsupport::allocationCount.load() - mark;
            ++restarts;
            if (!startDriving(engine)) {
                state.SkipWithError("level 12 did not start again");
                break;
            }
            mark = benchsupport::allocationCount.load();
            benchsupport::traceAllocations = trace;
            state.ResumeTiming();
        }
        benchsupport::traceAllocations = false;
        allocations += benchsupport::allocationCount.load() - mark;
        const double frameSeconds = engine.config().fixedFrameTime;
        state.counters["game_seconds_per_wall_second"] =
            benchmark::Counter(frameSeconds, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["restarts"] = static_cast<double>(restarts);
    }
    engine::Prefs::close();
    std::filesystem::remove(prefs);
}
BENCHMARK(BM_Level12WithAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
