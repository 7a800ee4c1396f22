// Tearing down large scenes and destroying scattered parts of them: every callback once,
// every reference empty, and the survivors' frame callbacks untouched.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/TestComponents.h"

using namespace engine;
using namespace enginetest;

namespace {

// onCreate runs inside addComponent, before a test could hand the component anything.
struct Tally {
    int created = 0;
    int destroyed = 0;
};
Tally tally;

class Ticker : public Component {
public:
    int frames = 0;
    int physicsSteps = 0;
    void onCreate() override { ++tally.created; }
    void onFrame() override { ++frames; }
    void onLateFrame() override {}
    void onPhysicsStep() override { ++physicsSteps; }
    void onDestroy() override { ++tally.destroyed; }
};

class Teardown : public ::testing::Test, public EngineFixture {
protected:
    Teardown() { tally = {}; }
    static Ticker& addTicker(SceneObject& o) { return *o.addComponent<Ticker>(); }
};

}  // namespace

TEST_F(Teardown, LargeSceneGoesAwayCompletely) {
    // Big enough that a teardown searching the world per object would run for minutes.
    constexpr int kWide = 100000;
    constexpr int kRoots = 100000;
    constexpr int kDeep = 2000;
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Ticker>> tickers;
    auto keep = [&](SceneObject& o, bool withTicker) {
        objects.emplace_back(&o);
        if (withTicker) tickers.emplace_back(&addTicker(o));
    };
    SceneObject& wide = createObject("Wide");
    keep(wide, false);
    for (int i = 0; i < kWide; ++i) keep(createObject("Leaf", &wide), true);
    for (int i = 0; i < kRoots; ++i) keep(createObject("Root"), i % 2 == 0);
    SceneObject* chainEnd = &createObject("Chain");
    keep(*chainEnd, true);
    for (int i = 0; i < kDeep; ++i) {
        chainEnd = &createObject("Link", chainEnd);
        keep(*chainEnd, true);
    }
    // Half the roots never reach their first frame before the teardown.
    engine.runFrames(2);
    for (int i = 0; i < kRoots; i += 4) addTicker(*objects[1 + kWide + i].get());
    const int components = static_cast<int>(tickers.size()) + kRoots / 4;
    ASSERT_EQ(tally.created, components);
    ASSERT_EQ(allComponents().size(), static_cast<size_t>(components));

    engine.clearWorld();
    EXPECT_EQ(tally.destroyed, components);
    EXPECT_TRUE(allComponents().empty());
    size_t liveObjects = 0, liveTickers = 0;
    for (const auto& o : objects) liveObjects += o ? 1 : 0;
    for (const auto& t : tickers) liveTickers += t ? 1 : 0;
    EXPECT_EQ(liveObjects, 0u);
    EXPECT_EQ(liveTickers, 0u);
    EXPECT_EQ(find("Leaf"), nullptr);
    EXPECT_EQ(find("Root"), nullptr);

    // The emptied world works as before.
    Ticker& fresh = addTicker(createObject("Fresh"));
    engine.runFrames(3);
    EXPECT_EQ(fresh.frames, 3);
    EXPECT_EQ(find("Fresh"), &fresh.object());
}

TEST_F(Teardown, ScatteredDestructionLeavesEverySurvivorItsCallbacks) {
    constexpr int kObjects = 3000;
    SceneObject& parent = createObject("Parent");
    std::vector<Ticker*> all;
    for (int i = 0; i < kObjects; ++i) {
        SceneObject& o = i % 2 ? createObject("Child", &parent) : createObject("Root");
        all.push_back(&addTicker(o));
        all.push_back(&addTicker(o));
    }
    std::vector<Ref<Ticker>> refs(all.begin(), all.end());
    std::vector<int> framesSeen(all.size(), 0);

    // Each round destroys another scattered share, whole objects and single components,
    // sometimes before the survivors' lists were compacted, sometimes during first frames.
    struct Round {
        int every, offset;
        bool wholeObject;
        int framesAfter;
    } rounds[] = {{7, 0, true, 0}, {5, 1, false, 1}, {3, 2, true, 2}, {4, 3, false, 0}, {2, 1, true, 3}};
    for (const auto& round : rounds) {
        for (size_t i = static_cast<size_t>(round.offset); i < all.size(); i += static_cast<size_t>(round.every)) {
            Ticker* t = refs[i].get();
            if (!t) continue;
            if (round.wholeObject) destroy(&t->object());
            else destroy(t);
        }
        engine.runFrames(round.framesAfter + 1);
        int physicsSteps = -1;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!refs[i]) continue;
            // Every survivor was made before the first frame: one onFrame per frame, and
            // the same physics steps as every other.
            EXPECT_EQ(refs[i]->frames, framesSeen[i] + round.framesAfter + 1) << "ticker " << i;
            if (physicsSteps < 0) physicsSteps = refs[i]->physicsSteps;
            EXPECT_EQ(refs[i]->physicsSteps, physicsSteps) << "ticker " << i;
            framesSeen[i] = refs[i]->frames;
        }
    }
    size_t survivors = 0;
    for (const auto& r : refs) survivors += r ? 1 : 0;
    EXPECT_GT(survivors, 0u);
    EXPECT_EQ(allComponents().size(), survivors);
    EXPECT_EQ(tally.destroyed, static_cast<int>(all.size() - survivors));

    engine.runFrame();
    for (size_t i = 0; i < all.size(); ++i) {
        if (refs[i]) {
            EXPECT_EQ(refs[i]->frames, framesSeen[i] + 1) << "ticker " << i;
        }
    }
}
