// Frame times: the percentiles a run reports, and what a drawing engine records per frame.

#include <gtest/gtest.h>

#include "engine/render/FrameClock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace {

// Fills in just the two counts that the tests average; the other stats keep their defaults.
engine::RenderStats drawn(int draws, int triangles) {
    engine::RenderStats s;
    s.drawCalls = draws;
    s.triangles = triangles;
    return s;
}

TEST(FrameClock, NearestRankPercentilesAndMeans) {
    struct Case {
        std::vector<double> ms;
        double p50, p95, p99;
    };
    // Each expected value is one of the samples, not a blend of neighbours. For {30, 10, 20} the
    // ranks are ceil(1.5) = 2 and ceil(2.85) = 3 in sorted order, giving 20 and 30. With twenty
    // values the ranks are 10, 19 and 20, so only p99 lands on the 80.
    const Case cases[] = {
        {{5}, 5, 5, 5},
        {{30, 10, 20}, 20, 30, 30},
        // 100 frames of 1..100 ms in a shuffled order: rank ceil(p * n).
        {[] {
             std::vector<double> v;
             // 37 and 100 share no factor, so the sequence 1, 38, 75, 12 and so on hits each value
             // from 1 to 100 exactly once.
             for (int i = 0; i < 100; ++i) v.push_back(double((i * 37) % 100 + 1));
             return v;
         }(),
         50, 95, 99},
        // One slow frame in twenty shows at p95 and p99 but not at the median.
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 80}, 10, 10, 80},
    };
    for (const Case& c : cases) {
        engine::FrameClock clock;
        for (double ms : c.ms) clock.record(ms, drawn(4, 100));
        engine::FrameTimes t = clock.summary();
        EXPECT_EQ(t.frames, static_cast<int64_t>(c.ms.size()));
        EXPECT_DOUBLE_EQ(t.p50Ms, c.p50);
        EXPECT_DOUBLE_EQ(t.p95Ms, c.p95);
        EXPECT_DOUBLE_EQ(t.p99Ms, c.p99);
    }

    engine::FrameClock clock;
    EXPECT_EQ(clock.summary().frames, 0) << "nothing measured yet";
    EXPECT_EQ(clock.summary().p99Ms, 0);
    clock.record(10, drawn(10, 1000));
    clock.record(30, drawn(20, 3000));
    // Each frame weighs the same: (10 + 20) / 2 draws and (1000 + 3000) / 2 triangles.
    EXPECT_DOUBLE_EQ(clock.summary().drawCalls, 15);
    EXPECT_DOUBLE_EQ(clock.summary().triangles, 2000);
    EXPECT_DOUBLE_EQ(clock.recentMeanMs(), 20);
    EXPECT_DOUBLE_EQ(clock.recentWorstMs(), 30);
    clock.restart();
    EXPECT_EQ(clock.summary().frames, 0) << "a restart forgets the frames before it";
    EXPECT_EQ(clock.recentMeanMs(), 0);
}

TEST(FrameTimes, EveryDrawnFrameCountsWithItsDrawsAndTheOverlayAddsItsOwn) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(320, 180));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>();
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& box = engine::createObject("Box");
        box.transform().setPosition({i - 1.0, 0, 6});
        box.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:cube");
        box.addComponent<engine::MeshRenderer>();
    }
    engine.runFrame();
    // Copied as the baseline for the exact comparisons below, so nothing in the scene may change
    // from here on.
    const engine::RenderStats scene = engine::RenderStats::last();
    ASSERT_GT(scene.drawCalls, 0);
    ASSERT_GT(scene.triangles, 0);

    engine::FrameTimes::restart();
    engine.runFrames(6);
    engine::FrameTimes t = engine::FrameTimes::sinceRestart();
    EXPECT_EQ(t.frames, 5) << "six frames drawn since the restart: five times between them";
    // The mean can equal a single frame's count exactly because the same unchanged scene is drawn
    // each time.
    EXPECT_DOUBLE_EQ(t.drawCalls, scene.drawCalls);
    EXPECT_DOUBLE_EQ(t.triangles, scene.triangles);
    EXPECT_GT(t.p50Ms, 0);
    // Real times differ from run to run, so only their order is checked.
    EXPECT_LE(t.p50Ms, t.p95Ms);
    EXPECT_LE(t.p95Ms, t.p99Ms);

    // F3 switches the overlay on and off again; it is drawn over the frame in two draws.
    EXPECT_FALSE(engine::RenderStats::overlayShown());
    // The key is released again before the second press, so that one counts as a new press and not
    // as a key still held.
    engine::ScriptedInput::keyDown(engine::Key::F3);
    engine.runFrame();
    engine::ScriptedInput::keyUp(engine::Key::F3);
    EXPECT_TRUE(engine::RenderStats::overlayShown());
    // The draws are counted one frame after the switch, so the result does not depend on whether
    // the switching frame already drew the overlay.
    engine.runFrame();
    EXPECT_EQ(engine::RenderStats::last().drawCalls, scene.drawCalls + 2);
    engine::ScriptedInput::keyDown(engine::Key::F3);
    engine.runFrame();
    engine::ScriptedInput::keyUp(engine::Key::F3);
    EXPECT_FALSE(engine::RenderStats::overlayShown());
    engine.runFrame();
    EXPECT_EQ(engine::RenderStats::last().drawCalls, scene.drawCalls);
}

}  // namespace
