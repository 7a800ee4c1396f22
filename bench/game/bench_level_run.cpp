// A headless level 12 run with full traffic and the autopilot driving: simulated game
// seconds per wall second, and heap allocations per steady frame (target: none).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/Autopilot.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/engine.h"
#include "shell/GameComponents.h"
#include "support/AllocationCounter.h"

namespace {

void BM_Level12WithAutopilot(benchmark::State& state) {
    registerGameComponents();
    std::filesystem::path prefs = std::filesystem::temp_directory_path() / "highway-bench-prefs.sqlite";
    std::filesystem::remove(prefs);
    engine::prefs::open(prefs);
    engine::EngineConfig config;
    config.sound = false;
    {
        engine::Engine engine(config);
        if (!engine.loadScene(12)) {
            state.SkipWithError("level 12 did not load");
            return;
        }
        engine::createObject("Autopilot").addComponent<Autopilot>();
        // Past the start hold, the first traffic placements and every pool's growth.
        engine.runFrames(60 * 30);
        long long allocationsBefore = benchsupport::allocationCount.load();
        int64_t frames = 0;
        for (auto _ : state) {
            engine.runFrame();
            ++frames;
        }
        long long allocations = benchsupport::allocationCount.load() - allocationsBefore;
        const double frameSeconds = engine.config().fixedFrameTime;
        state.counters["game_seconds_per_wall_second"] =
            benchmark::Counter(frameSeconds, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    }
    engine::prefs::close();
    std::filesystem::remove(prefs);
}
BENCHMARK(BM_Level12WithAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
