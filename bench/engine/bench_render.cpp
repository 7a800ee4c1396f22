// Drawing cost headless: 300 meshes lit by a sun and 20 point or spot lights, seen by
// a camera moving along the road, at 1280 × 720. Reports the draw calls, the renderer's
// CPU time and the heap allocations of a steady frame.

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "support/AllocationCounter.h"

namespace {

// Meshes and materials are shared rather than made per object, so the 300 renderers use two meshes
// and six materials between them.
void buildScene() {
    auto cube = engine::Mesh::load("builtin:cube");
    auto sphere = engine::Mesh::load("builtin:sphere");
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<engine::Material>();
        // Red climbs from 0.3 to 0.8 while green falls from 0.8 to 0.3.
        m->color = {0.3f + 0.1f * i, 0.8f - 0.1f * i, 0.5f, 1};
        materials.push_back(m);
    }
    // Traffic-like boxes on a 3 × 100 grid along the road.
    for (int i = 0; i < 300; ++i) {
        engine::SceneObject& o = engine::createObject("Mesh");
        // The remainder picks the column and the integer division the row: i = 7 lands at x = 0, z
        // = 22, and the last row is at z = 604.
        o.transform().setPosition({(i % 3 - 1) * 4.0, 0.8, 10.0 + (i / 3) * 6.0});
        o.transform().setLocalScale({1.8, 1.5, 4.0});
        // Every fourth mesh is a sphere, 75 in all, and the material changes with each object
        // created.
        o.addComponent<engine::MeshFilter>()->mesh = i % 4 == 0 ? sphere : cube;
        o.addComponent<engine::MeshRenderer>()->materials = {materials[size_t(i % 6)]};
    }
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject& o = engine::createObject("Lamp");
        o.transform().setPosition({i % 2 ? 7.0 : -7.0, 5, 15.0 + i * 30.0});
        auto* l = o.addComponent<engine::Light>();
        // Seven lamps are spots and thirteen are points. The render mode alternates separately, so
        // both kinds occur in both modes.
        l->type = i % 3 == 0 ? engine::LightType::Spot : engine::LightType::Point;
        l->range = 25;
        l->spotAngle = 70;
        o.transform().setEulerAngles({80, 0, 0});
        l->renderMode = i % 2 ? engine::LightRenderMode::Auto : engine::LightRenderMode::ForceVertex;
    }
    engine::SceneObject& sun = engine::createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<engine::Light>()->type = engine::LightType::Directional;
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 4, -5});
    cam.transform().setEulerAngles({12, 0, 0});
    // The last row is 609 units from the camera along z, well within this far plane.
    cam.addComponent<engine::Camera>()->farClipPlane = 1000;
}

void BM_Render300MeshesWith20Lights(benchmark::State& state) {
    engine::Engine engine;
    if (!engine::Window::startHeadlessDrawing(1280, 720)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    buildScene();
    engine.runFrames(30);
    long long allocationsBefore = benchsupport::allocationCount.load();
    double cpu = 0;
    int64_t frames = 0, draws = 0;
    for (auto _ : state) {
        engine.runFrame();
        // The stats describe the latest frame, so time and draws are summed after each one.
        cpu += engine::RenderStats::last().cpuSeconds;
        draws += engine::RenderStats::last().drawCalls;
        ++frames;
    }
    // The visible, culled and material-change figures come from the final frame; draw calls and
    // CPU time are averages.
    const auto& stats = engine::RenderStats::last();
    state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(frames);
    state.counters["visible"] = stats.renderersVisible;
    state.counters["culled"] = stats.renderersCulled;
    state.counters["material_changes"] = stats.materialChanges;
    // Summed seconds become mean milliseconds: 0.6 s over 300 frames gives 2 ms.
    state.counters["render_cpu_ms"] = cpu / static_cast<double>(frames) * 1000.0;
    state.counters["allocations_per_frame"] =
        static_cast<double>(benchsupport::allocationCount.load() - allocationsBefore) / static_cast<double>(frames);
}
BENCHMARK(BM_Render300MeshesWith20Lights)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
