// The frame loop's own cost: 10,000 components with a frame callback each, and the
// heap allocations of a steady frame (target: none).

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "support/AllocationCounter.h"

namespace {

// Movers on one object share its transform, so each reads the position afresh and adds to what the
// others wrote.
class Mover : public engine::Component {
public:
    double speed = 1.0;
    void onFrame() override {
        engine::Vec3 p = transform().localPosition();
        p.z += speed * engine::Time::deltaTime();
        transform().setLocalPosition(p);
    }
};

class Stepper : public engine::Component {
public:
    double accumulated = 0;
    void onPhysicsStep() override { accumulated += engine::Time::fixedDeltaTime(); }
    // Never finishes: it wakes every half second and waits again, so sequences stay pending while
    // frames are timed.
    engine::Sequence pulse() {
        while (true) co_await engine::WaitSeconds{0.5};
    }
    void onFirstFrame() override { startSequence(pulse()); }
};

void buildScene(int components) {
    engine::registerComponent<Mover>("BenchMover");
    engine::registerComponent<Stepper>("BenchStepper");
    for (int i = 0; i < components / 10; ++i) {
        engine::SceneObject& o = engine::createObject("Object");
        // Nine movers and a stepper make ten components an object, hence 1,000 objects for 10,000
        // components. Speeds 0 to 8 add up to 36 units a second per object; the mover with speed 0
        // still reads and writes the position.
        for (int k = 0; k < 9; ++k) o.addComponent<Mover>()->speed = k;
        o.addComponent<Stepper>();
    }
}

void BM_FrameWith10000Components(benchmark::State& state) {
    engine::Engine engine;
    const int components = 10000;
    buildScene(components);
    engine.runFrames(120);  // past first frames, the first sequence wake-ups and list growth
    long long allocationsBefore = benchsupport::allocationCount.load();
    int64_t frames = 0;
    for (auto _ : state) {
        engine.runFrame();
        ++frames;
    }
    // Read before the counters are filled in, since adding entries to their map allocates too.
    long long allocations = benchsupport::allocationCount.load() - allocationsBefore;
    // Inverting the rate gives seconds per component: a 1 ms frame comes out as 1e-7, or 100 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(components), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith10000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
