// One physics step of a highway scene: the player car and four more cars on four
// wheels each, 40 traffic boxes with trigger volumes, 20 road segments with barrier
// triggers, six ray casts per wheeled car. Counts heap allocations per steady step
// (Bullet's pool takes its memory through operator new, so they are counted too).

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/physics.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {

constexpr int kTrafficLayer = 8, kRoadLayer = 9, kPlayerLayer = 10, kBarrierLayer = 11;
constexpr double kRoadStart = -100, kRoadLength = 1000;

// Keeps a body on the looped stretch of road, as the road and traffic pools do.
struct Looper : Component {
    PhysicsBody* body = nullptr;
    double speed = 25;
    void onPhysicsStep() override {
        Vec3 p = transform().position();
        if (p.z > kRoadStart + kRoadLength - 150) transform().setPosition({p.x, p.y, p.z - (kRoadLength - 200)});
        if (!body->getComponent<Wheel>() && speed > 0) body->setVelocity({0, 0, speed});
    }
};

// The rays a car casts every step: near-miss sides, lane-change ahead, obstacle rays.
struct RayCaster : Component {
    int hits = 0;
    void onPhysicsStep() override {
        const Transform& t = transform();
        Vec3 o = t.position() + Vec3{0, 0.5, 0};
        RaycastHit hit;
        const LayerMask traffic = layerBit(kTrafficLayer);
        hits += Physics::raycast(o, -t.right(), hit, 1.0, traffic);
        hits += Physics::raycast(o, t.right(), hit, 1.0, traffic);
        hits += Physics::raycast(o, t.forward(), hit, 20.0, traffic);
        hits += Physics::raycast(o, Quat::euler(0, 25, 0) * t.forward(), hit, 20.0, kAllLayers, false);
        hits += Physics::raycast(o, Quat::euler(0, -25, 0) * t.forward(), hit, 20.0, kAllLayers, false);
        hits += Physics::raycast(o, Quat::euler(0, 7, 0) * t.forward(), hit, 20.0, kAllLayers, false);
    }
};

void makeCar(Vec3 at, int layer, double torque) {
    SceneObject& root = createObject("Car");
    root.setLayer(layer);
    root.transform().setPosition(at);
    auto* body = root.addComponent<PhysicsBody>();
    body->mass = 1500;
    body->drag = 0.1;
    body->angularDrag = 5;
    auto* box = root.addComponent<BoxCollider>();
    box->size = {1.8, 0.7, 4.2};
    box->center = {0, 0.5, 0};
    body->setCenterOfMass({0, 0.1, 0});
    const Vec3 corners[4] = {{-0.8, 0, 1.4}, {0.8, 0, 1.4}, {-0.8, 0, -1.4}, {0.8, 0, -1.4}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = createObject("Wheel", &root);
        o.setLayer(layer);
        o.transform().setLocalPosition(corners[i]);
        Wheel* w = o.addComponent<Wheel>();
        w->radius = 0.35;
        w->suspensionDistance = 0.2;
        w->motorTorque = i >= 2 ? torque : 0;
    }
    root.addComponent<RayCaster>();
    root.addComponent<Looper>()->body = body;
    body->setVelocity({0, 0, 25});
}

void buildScene() {
    Physics::ignoreLayerCollision(kTrafficLayer, kRoadLayer);
    Physics::ignoreLayerCollision(kTrafficLayer, kBarrierLayer);
    for (int i = 0; i < 20; ++i) {
        SceneObject& seg = createObject("Road");
        seg.setLayer(kRoadLayer);
        seg.transform().setPosition({0, -0.5, kRoadStart + 25 + 50.0 * i});
        seg.addComponent<BoxCollider>()->size = {20, 1, 50};
        for (int side = -1; side <= 1; side += 2) {
            SceneObject& barrier = createObject("Barrier", &seg);
            barrier.setLayer(kBarrierLayer);
            barrier.transform().setLocalPosition({side * 9.5, 1.5, 0});
            auto* c = barrier.addComponent<BoxCollider>();
            c->size = {1, 2, 50};
            c->isTrigger = true;
        }
    }
    makeCar({0, 0.5, 0}, kPlayerLayer, 400);
    for (int i = 0; i < 4; ++i) makeCar({-6.0 + 4.0 * i, 0.5, 60.0 + 40.0 * i}, kTrafficLayer, 300);
    for (int i = 0; i < 40; ++i) {
        SceneObject& car = createObject("TrafficCar");
        car.setLayer(kTrafficLayer);
        car.transform().setPosition({-7.5 + 5.0 * (i % 4), 0.72, 20.0 + 20.0 * i});
        auto* body = car.addComponent<PhysicsBody>();
        body->mass = 1200;
        body->useGravity = false;
        body->constraints = kFreezePositionY | kFreezeRotationX | kFreezeRotationZ;
        car.addComponent<BoxCollider>()->size = {1.8, 1.4, 4.2};
        SceneObject& volume = createObject("TriggerVolume", &car);
        volume.setLayer(kTrafficLayer);
        volume.transform().setLocalPosition({0, 0, 6.3});
        auto* c = volume.addComponent<BoxCollider>();
        c->size = {2.6, 1.4, 12.6};
        c->isTrigger = true;
        auto* looper = car.addComponent<Looper>();
        looper->body = body;
        looper->speed = 18.0 + (i % 5);
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    {
        Engine engine;
        buildScene();
        const double dt = Time::fixedDeltaTime();
        // Settle and drive a full loop of the road, so every buffer and pool has seen its peak.
        for (int i = 0; i < 6000; ++i) engine.runFrame(dt);
        long long before = benchsupport::allocationCount.load();
        long long steps = 0;
        for (auto _ : state) {
            engine.runFrame(dt);
            ++steps;
        }
        long long allocations = benchsupport::allocationCount.load() - before;
        state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
