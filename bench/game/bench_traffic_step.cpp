// Traffic streaming's cost per frame: 40 pooled traffic cars driving four lanes ahead of a
// camera moving at 30 m/s, so cars are recycled all the time. One frame here is one
// recycling pass and one physics step (the frame time is the step length), with the cars'
// lights, wheels, sensing and the clipping tests of every placement. Target: no heap
// allocation in a steady frame.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "levelplay/LevelFlow.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"
#include "support/AllocationCounter.h"

namespace {

constexpr double kStep = 0.02;          ///< s
constexpr double kCameraSpeed = 30;     ///< m/s
constexpr int kCars = 40;

engine::EngineConfig config() {
    engine::EngineConfig c;
    c.fixedFrameTime = kStep;
    return c;
}

void BM_TrafficFrameWith40Cars(benchmark::State& state) {
    app::registerGameComponents();
    engine::Engine engine{config()};
    engine::Time::setFixedDeltaTime(kStep);

    engine::SceneObject& cam = engine::createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>();
    auto* handler = engine::createObject("GamePlay").addComponent<levelplay::LevelFlow>();
    handler->run().gameStarted = true;

    auto* pool = engine::createObject("Traffic").addComponent<traffic::TrafficPool>();
    for (double x : {-5.25, -1.75, 1.75, 5.25}) {
        engine::SceneObject& lane = engine::createObject("Lane");
        lane.transform().setPosition({x, 0, 0});
        pool->laneMarkers.emplace_back(&lane);
    }
    traffic::TrafficTemplate entry;
    entry.trafficCar.path =
        std::filesystem::relative(HIGHWAY_TRAFFIC_FIXTURES "/TrafficCar1", engine.config().contentDir).string();
    entry.frequency = kCars;
    pool->carTemplates.push_back(entry);

    double z = 0;
    auto frame = [&] {
        z += kCameraSpeed * kStep;
        cam.transform().setPosition({0, 5, z});
        engine.runFrame();
    };
    // Past the first frames, the first recycling of every car and the growth of every list.
    for (int i = 0; i < 3000; ++i) frame();

    const long long allocationsBefore = benchsupport::allocationCount.load();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const long long allocations = benchsupport::allocationCount.load() - allocationsBefore;
    int active = 0;
    for (auto& car : pool->pooledCars) active += car->object().activeSelf() ? 1 : 0;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["active_cars"] = active;
}
BENCHMARK(BM_TrafficFrameWith40Cars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
