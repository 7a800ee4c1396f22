// Tearing down a scene: every object destroyed at once, in a wide tree and as many roots.
// The cost per object should stay flat as the scene grows.

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/physics.h"

namespace {

class Ticker : public engine::Component {
public:
    int frames = 0;
    void onFrame() override { ++frames; }
};

void buildWide(int objects) {
    // Half the objects under one parent, the other half as roots of their own.
    engine::SceneObject& parent = engine::createObject("Parent");
    for (int i = 0; i < objects / 2; ++i) engine::createObject("Child", &parent).addComponent<Ticker>();
    for (int i = 0; i < objects / 2; ++i) engine::createObject("Root").addComponent<Ticker>();
}

void BM_ClearWorld(benchmark::State& state) {
    engine::registerComponent<Ticker>("BenchTicker");
    engine::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        buildWide(objects);
        engine.runFrame();  // the components are past their first frame, as in a played scene
        state.ResumeTiming();
        engine.clearWorld();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearWorld)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a body and a box on every root, so the physics world's removals count too.
void BM_ClearWorldOfBodies(benchmark::State& state) {
    engine::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < objects; ++i) {
            engine::SceneObject& o = engine::createObject("Body");
            o.transform().setPosition({double(i % 100) * 3, 0, double(i / 100) * 3});
            o.addComponent<engine::BoxCollider>();
            o.addComponent<engine::PhysicsBody>()->isKinematic = true;
        }
        engine.runFrame();
        state.ResumeTiming();
        engine.clearWorld();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearWorldOfBodies)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
