// The autopilot's lane plan alone, once per frame, on a busy four-lane highway: up to 16
// traffic cars between 30 m behind and 300 m ahead of the car, a few of them changing lanes,
// the car cruising at 40-60 m/s and steering for the lane the plan picks. Cars that fall
// behind come back far ahead, as the traffic pool recycles them. Reported: the plan's time
// per frame and its share of a 60 Hz frame (the budget is a tenth of one), and heap
// allocations per steady plan (target: none).
//
// `taskset -c N build/bench/game/bench_lane_plan`: 13.3 us a plan before the plan passed
// over the cars out of reach through a block of steps and the braking plans that cannot
// win, 9.7-10.6 us after (the same plans), on a loaded machine. With the lane search every
// tenth of a second and its lane held in between (the car's clock moves a frame a plan):
// 13.5-19.6 us before, 4.1-5.2 us after, at load 23-27.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "autopilot/LanePlanner.h"
#include "support/AllocationCounter.h"

namespace {

using Planner = autopilot::LanePlanner;

constexpr double kFrame = 1.0 / 60.0;  ///< s
constexpr double kLanes[] = {-5.4, -1.8, 1.8, 5.4};
constexpr int kCars = 16;

struct Highway {
    std::mt19937_64 random{12};
    std::vector<Planner::Obstacle> traffic;
    Planner::CarState car{kLanes[1], 0, 0, 45, 0, 0.95, 2.3};
    Planner::Road road{kLanes[0] - 1.9, kLanes[3] + 1.9, {kLanes, kLanes + 4}};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    Planner::Obstacle carAhead(double from, double to) {
        const int lane = static_cast<int>(uniform(0, 4)) % 4;
        Planner::Obstacle o{kLanes[lane], car.z + uniform(from, to), 1.0, 2.3, uniform(14, 30)};
        if (uniform(0, 1) < 0.15) {
            o.changingLane = true;
            o.toX = kLanes[lane == 0 ? 1 : lane - 1];
            o.vx = (o.toX - o.x) * 0.3;
        }
        return o;
    }
    Highway() {
        for (int i = 0; i < kCars; ++i) traffic.push_back(carAhead(-30, 300));
    }
    /// One frame of driving after a decision.
    void drive(const Planner::Decision& d) {
        car.vz = std::clamp(car.vz + (d.gas * 4 - d.brake * 12) * kFrame, 40.0, 60.0);
        car.vx = std::clamp(d.targetX - car.x, -2.6, 2.6);
        car.x += car.vx * kFrame;
        car.z += car.vz * kFrame;
        car.time += kFrame;
        for (Planner::Obstacle& o : traffic) {
            o.z += o.speed * kFrame;
            if (o.changingLane) {
                o.x += o.vx * kFrame;
                if ((o.vx < 0) == (o.x < o.toX)) {
                    o.x = o.toX;
                    o.vx = 0;
                    o.changingLane = false;
                }
            }
            if (o.z < car.z - 30) o = carAhead(250, 300);
        }
    }
};

void BM_LanePlanOnABusyHighway(benchmark::State& state) {
    Highway highway;
    Planner planner;
    const Planner::Style style;
    // Past the first frames, which size the planner's working lists.
    for (int i = 0; i < 600; ++i) highway.drive(planner.decide(highway.car, highway.traffic, highway.road, style));
    const long long mark = benchsupport::allocationCount.load();
    int64_t plans = 0;
    for (auto _ : state) {
        Planner::Decision d = planner.decide(highway.car, highway.traffic, highway.road, style);
        benchmark::DoNotOptimize(d);
        ++plans;
        state.PauseTiming();
        highway.drive(d);
        state.ResumeTiming();
    }
    state.counters["allocations_per_plan"] =
        static_cast<double>(benchsupport::allocationCount.load() - mark) / static_cast<double>(plans);
    // Seconds per plan against a 60 Hz frame.
    state.counters["share_of_frame"] =
        benchmark::Counter(kFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LanePlanOnABusyHighway)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
