// Headless level runs with the autopilot driving: level 12 with full two-way traffic, and
// level 8, the race against four rivals, with its recommended car. Simulated game seconds
// per wall second, and heap allocations per steady frame (target: none).
//
// A crash freezes the game behind the revive offer and a lost run stands still, and
// neither is driving: when the game stops, the level starts again and its loading and
// first half minute are left out of the time and the allocation count, as are the
// allocations of the frame that stopped it (its pages built on their first showing).
//
// BENCH_TRACE_ALLOCATIONS=1 prints the call stack of every allocation a measured frame
// makes to stderr.
//
// Measured on the 15-core build machine, one core each:
//   taskset -c N build/bench/game/bench_level_run --benchmark_min_time=4
// and, for decisions (instruction counts repeat on a loaded machine, the time does not):
//   valgrind --tool=callgrind build/highway --headless --level 12 --autopilot --seconds 120 --seed 1
// Figures as ratios to the build before the per-step collider sync learnt to skip steady
// colliders (callgrind, 120 game seconds; "frames" leaves out the first frame's loading):
//   whole run 2,693M -> 2,279M instructions (0.85); frames 2,343M -> 1,929M (0.82)
//   physics step 867M -> 684M (0.79), of it the collider sync 229M -> 80M (0.35)
//   lane plan 476M -> 365M (0.77), still a fifth of a frame
//   broadphase refresh before the first ray of a step 256M -> 252M: it stands in for the
//   pass Bullet's step would make, which is then skipped
//   allocations per million steady frames about 700 -> about 4 (the first set of a saved
//   key and Bullet's pool growing to a new high)
//   game seconds per wall second on one core, while other builds kept the machine busy
//   (load 20-40) and the figures swung with it: 424-497 before and 463-553 after, taken
//   turn about; later runs of the final build alone gave 539-544, then 324-442. The
//   instruction counts say 1.2 times as fast
// Then the lane plan learnt to give its last decision back when it is asked again with the
// very same car, traffic and road, as in a frame with no physics step (1,141 of 6,959 frames
// here): lane plan 365M -> 307M (0.84), every frame with its loading 2,227M -> 2,169M (0.97),
// the plan 16.4% -> 14.1% of that. The level run on one core, taken turn about at load 30-35:
// 529-564 before, 537-567 after, inside the swing.
// Then a run nobody watches (EngineConfig::undrawnLooks off, as in `highway --headless` and
// here) stopped keeping up what only a drawn frame shows, and an unmoved broadphase box was
// told by the object's update revision instead of its whole pose. Callgrind, 120 game seconds,
// as ratios to the build before (main at e995d1e, which had grown to 2,636M for the run):
//   whole run 2,636M -> 2,377M (0.90); every frame with its loading 2,244M -> 1,985M (0.88)
//   the interface's frame start 158M -> 2.4M: laid out only where something asks where an
//   element is, and no hover hit tests (52M of it) for a mouse that never moved
//   lamp glow 26M -> 13M (the calls alone), player lamps 40M -> 18M, traffic cars' frame
//   115M -> 71M (their flares)
//   broadphase refresh before the first ray 245M -> 219M: Bullet's box updates of the dozen
//   moving objects 162M (the same pass Bullet's step would make), the visit of the others
//   83M -> 57M
//   lane plan unchanged at 329M, now 16.6% of every frame with its loading
// The level run on one core, taken turn about with the build before at load 27-28:
// 467-468 before, 504-557 after.
// Then the lane search ran every tenth of a second (and at once when a car comes, goes or
// signals a lane change, another car starts to hold the car up or the lanes change), the
// lane and the braking plan held in between; the driving controls stopped reading the saved
// game every frame and the traffic cars' wheels stopped turning unseen. Callgrind, 120 game
// seconds, as ratios to main at 5addf39: whole run 2,133M -> 1,781M (0.83); every frame with
// its loading 1,966M -> 1,614M (0.82), the frames after it 1,796M -> 1,444M (0.80); the lane
// plan 361M -> 101M (0.28), 18.4% -> 6.3% of every frame with its loading (20.1% -> 7.0% of
// those after it); the driving controls 71M -> 27M; the traffic cars' frame 70M -> 23M.
// Allocations per steady frame 18-31 per million -> none in 140,000-213,000 frames (Bullet's
// solver lists sized for a pile-up up front). The level run on one core, taken turn about at
// load 7-11: 308, 482, 419, 325, 493 and 429 game seconds per wall second before (median
// 424), 483, 570, 622, 608, 627 and 636 after (median 615).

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

/// Loads the level, puts the autopilot in and drives past the start hold, the first
/// traffic placements and every pool's growth; again if the car crashes meanwhile.
bool startDriving(engine::Engine& engine, int level) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!engine.loadScene(level)) return false;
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

/// `car` is the garage car driven (1 to 13), or 0 for a fresh saved game's choice.
void levelWithAutopilot(benchmark::State& state, int level, int car) {
    app::registerGameComponents();
    // Per process: benchmarks of several checkouts may run at once.
    std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                  ("highway-bench-prefs-" + std::to_string(getpid()) + ".sqlite");
    std::filesystem::remove(prefs);
    engine::Prefs::open(prefs);
    if (car > 0) engine::Prefs::setInt("SelectedPlayerCarIndex", car - 1);
    engine::EngineConfig config;
    config.sound = false;
    config.undrawnLooks = false;
    {
        engine::Engine engine(config);
        if (!startDriving(engine, level)) {
            state.SkipWithError("the level did not load and drive");
            return;
        }
        long long allocations = 0;
        long long mark = benchsupport::allocationCount.load();
        int64_t frames = 0, restarts = 0;
        const bool trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        benchsupport::traceAllocations = trace;
        for (auto _ : state) {
            const long long before = benchsupport::allocationCount.load();
            engine.runFrame();
            ++frames;
            if (engine::Time::timeScale() > 0) continue;
            state.PauseTiming();
            benchsupport::traceAllocations = false;
            // The frame that froze the game showed the revive offer or the results for the
            // first time: not a steady frame, and left out like the loading.
            allocations += before - mark;
            ++restarts;
            if (!startDriving(engine, level)) {
                state.SkipWithError("the level did not start again");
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

void BM_Level12WithAutopilot(benchmark::State& state) { levelWithAutopilot(state, 12, 0); }
BENCHMARK(BM_Level12WithAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

// The heaviest race: four rivals with their rays and markers over 20 km; a won race
// freezes the game and starts again like a crash.
void BM_Level8RaceWithAutopilot(benchmark::State& state) { levelWithAutopilot(state, 8, 8); }
BENCHMARK(BM_Level8RaceWithAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
