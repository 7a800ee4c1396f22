// The vehicle controller's and its four wheels' work per physics step, for one car and for
// ten cruising on a flat road, and the heap allocations of a steady step (target: none).
//
//   BM_VehicleStepWork/N   the controller's and wheels' physics-step callbacks alone, per step
//   BM_FrameWithCars/N     a whole frame of one physics step: callbacks, physics world, frame work

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "app/ComponentRegistry.h"
#include "support/AllocationCounter.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace {

using namespace engine;

struct Car {
    vehicle::CarController* controller;
    std::vector<Component*> wheels;
};

Car makeCar(double x) {
    SceneObject& root = createObject("Car");
    root.setActive(false);
    root.transform().setPosition({x, 0.6, 0});
    root.addComponent<PhysicsBody>()->mass = 1500;
    auto* box = root.addComponent<BoxCollider>();
    box->size = {1.8, 0.7, 4.2};
    box->center = {0, 0.5, 0};
    auto* car = root.addComponent<vehicle::CarController>();
    car->canControl = false;  // the benchmark holds the pedal, not the keyboard
    car->tuning.engineTorque = 7500;
    car->tuning.maxSpeed = 180;
    Car result{car, {}};
    const Vec3 corners[4] = {{-0.8, 0, 1.4}, {0.8, 0, 1.4}, {-0.8, 0, -1.4}, {0.8, 0, -1.4}};
    Ref<vehicle::CarWheel>* slots[4] = {&car->frontLeftWheel, &car->frontRightWheel,
                                        &car->rearLeftWheel, &car->rearRightWheel};
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = createObject("Wheel", &root);
        o.transform().setLocalPosition(corners[i]);
        Wheel* w = o.addComponent<Wheel>();
        w->radius = 0.35;
        w->suspensionDistance = 0.2;
        auto* vw = o.addComponent<vehicle::CarWheel>();
        *slots[i] = vw;
        result.wheels.push_back(vw);
    }
    root.setActive(true);
    car->gasInput = 1;
    return result;
}

/// A flat road and `count` cars side by side, driven for 30 s to a steady cruise at top speed.
std::vector<Car> buildCruise(int count) {
    app::registerGameComponents();
    SceneObject& road = createObject("Road");
    road.transform().setPosition({0, -0.5, 10000});
    road.addComponent<BoxCollider>()->size = {400, 1, 30000};
    std::vector<Car> cars;
    for (int i = 0; i < count; ++i) cars.push_back(makeCar((i - count / 2) * 6.0));
    Engine::get().runFrames(30 * 50);
    return cars;
}

EngineConfig oneStepPerFrame() {
    EngineConfig c;
    c.fixedFrameTime = 0.02;
    return c;
}

void BM_VehicleStepWork(benchmark::State& state) {
    Engine engine(oneStepPerFrame());
    const int count = static_cast<int>(state.range(0));
    std::vector<Car> cars = buildCruise(count);
    const long long before = benchsupport::allocationCount.load();
    for (auto _ : state) {
        for (Car& car : cars) {
            car.controller->onPhysicsStep();
            for (Component* w : car.wheels) w->onPhysicsStep();
        }
    }
    const long long allocations = benchsupport::allocationCount.load() - before;
    state.counters["per_car"] = benchmark::Counter(static_cast<double>(count),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.counters["allocations_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VehicleStepWork)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_FrameWithCars(benchmark::State& state) {
    Engine engine(oneStepPerFrame());
    const int count = static_cast<int>(state.range(0));
    std::vector<Car> cars = buildCruise(count);
    long long before = benchsupport::allocationCount.load();
    for (auto _ : state) {
        engine.runFrame();
        // The cars cover the road in a few minutes; bring them back long before its end.
        if (cars[0].controller->transform().position().z > 20000) {
            const long long counted = benchsupport::allocationCount.load();
            state.PauseTiming();
            for (Car& car : cars) {
                Transform& t = car.controller->transform();
                t.setPosition(t.position() - Vec3(0, 0, 15000));
            }
            engine.runFrame();  // the physics world settles the jump; not part of a steady step
            state.ResumeTiming();
            before += benchsupport::allocationCount.load() - counted;
        }
    }
    const long long allocations = benchsupport::allocationCount.load() - before;
    state.counters["kmh_car0"] = cars[0].controller->state.speed;
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithCars)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
