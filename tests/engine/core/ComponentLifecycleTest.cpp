// Creation, activation, first frames and destruction of objects and components.

#include <gtest/gtest.h>

#include "engine/core/TestComponents.h"

using namespace engine;
using namespace enginetest;

namespace {

// GoogleTest builds a new fixture object for each test, so the `engine` member that comes with
// EngineFixture, and its frame clock, start afresh every time.
class ComponentLifecycle : public ::testing::Test, public EngineFixture {};

// Copies the journal's tail from index `start`. Callers take journal().size() just before the act
// they check, so earlier entries drop out; `start` must not exceed the present size.
std::vector<std::string> journalSince(size_t start) {
    return {journal().begin() + static_cast<long>(start), journal().end()};
}

}  // namespace

TEST_F(ComponentLifecycle, CallbacksRunInFrameOrder) {
    SceneObject& o = createObject("A");
    o.setActive(false);
    addRecorder(o, "a");
    EXPECT_TRUE(journal().empty()) << "an inactive object creates nothing";
    o.setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:create", "a:enable"}));

    engine.runFrame();  // 1/60 s: no physics step yet
    // Two frames make 2/60 = 0.033 s, past 0.02 but short of 0.04, hence a single step. The second
    // frame's onFrame adds no further entry, so the list ends with the physics step.
    engine.runFrame();  // crosses 0.02 s: one physics step, before that frame's onFrame
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:frame", "a:late", "a:physics"}));
}

TEST_F(ComponentLifecycle, ComponentAddedDuringAFrameWaitsForTheNext) {
    struct Spawner : Component {
        Recorder* spawned = nullptr;
        void onFrame() override {
            // The guard adds one recorder only. Without it each frame would replace `spawned`, and
            // the count checked below would be that of a newcomer.
            if (!spawned) spawned = &addRecorder(object(), "late");
        }
    };
    SceneObject& o = createObject("A");
    auto* spawner = o.addComponent<Spawner>();
    engine.runFrame();
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_EQ(spawner->spawned->frames, 0) << "no onFrame in the frame it was added";
    engine.runFrame();
    EXPECT_EQ(spawner->spawned->frames, 1);
}

TEST_F(ComponentLifecycle, ActivationCascadesThroughTheSubtree) {
    SceneObject& parent = createObject("Parent");
    parent.setActive(false);
    SceneObject& child = createObject("Child", &parent);
    addRecorder(parent, "p");
    addRecorder(child, "c");
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());

    struct Step {
        SceneObject* target;
        bool active;
        std::vector<std::string> expected;
    };
    // The order matters, as each step starts from the state the one before left. Switching the
    // child off in step two is what keeps it out of steps three and four, and switching it on
    // again in step five brings it back into the last one.
    std::vector<Step> steps = {
        {&parent, true, {"p:create", "p:enable", "c:create", "c:enable"}},
        {&child, false, {"c:disable"}},
        {&parent, false, {"p:disable"}},
        {&parent, true, {"p:enable"}},  // the child stays off: its own flag is false
        {&child, true, {"c:enable"}},   // created once only
        {&parent, false, {"p:disable", "c:disable"}},
    };
    for (const Step& s : steps) {
        size_t start = journal().size();
        s.target->setActive(s.active);
        EXPECT_EQ(journalSince(start), s.expected) << s.target->name() << " -> " << s.active;
    }
}

TEST_F(ComponentLifecycle, DisabledComponentGetsNoFrameAndNoFirstFrameUntilEnabled) {
    SceneObject& o = createObject("A");
    Recorder& r = addRecorder(o, "a");
    r.setEnabled(false);
    engine.runFrames(3);
    EXPECT_EQ(r.frames, 0);
    size_t start = journal().size();
    r.setEnabled(true);
    // The three frames before end at 3/60 = 0.05 s and this one at 0.067 s, so it crosses 0.06 s
    // and holds a physics step. With another frame count above, "a:physics" could be missing from
    // the list.
    engine.runFrame();
    // Its first frame comes before its first physics step, which this frame has.
    EXPECT_EQ(journalSince(start), (std::vector<std::string>{"a:enable", "a:first", "a:physics", "a:frame", "a:late"}));
}

TEST_F(ComponentLifecycle, DestroyedObjectsGoAtTheEndOfTheFrameAndTheirReferencesReadEmpty) {
    SceneObject& parent = createObject("Parent");
    SceneObject& child = createObject("Child", &parent);
    parent.setActive(false);
    addRecorder(parent, "p");
    addRecorder(child, "c");
    parent.setActive(true);
    engine.runFrames(2);  // past every first-time callback
    Ref<SceneObject> parentRef = &parent;
    Ref<SceneObject> childRef = &child;
    Ref<Recorder> recorderRef = child.getComponent<Recorder>();

    // Only the parent is named; the child and its recorder must go with it.
    destroy(&parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_TRUE(parent.isBeingDestroyed());
    // Marked after destroy(), so the disable entries expected below show that the callbacks run in
    // the frame that follows and not inside the call. Disabling goes from parent to child,
    // destruction from child to parent.
    size_t start = journal().size();
    engine.runFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.get(), nullptr);
    EXPECT_EQ(journalSince(start), (std::vector<std::string>{"p:disable", "c:disable", "c:destroy", "p:destroy"}));
    EXPECT_EQ(find("Parent"), nullptr);
}

TEST_F(ComponentLifecycle, HandlesAreNotFooledBySlotReuse) {
    Ref<SceneObject> old = &createObject("Old");
    destroy(old.get());
    engine.runFrame();
    SceneObject& fresh = createObject("Fresh");  // likely takes the freed slot
    // A reference that looked only at the slot would come alive again here and point at Fresh.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<SceneObject>(&fresh));
}

TEST_F(ComponentLifecycle, DestroyingOneComponentLeavesTheObject) {
    SceneObject& o = createObject("A");
    o.setActive(false);
    Recorder& keep = addRecorder(o, "keep");
    Recorder& drop = addRecorder(o, "drop");
    // The object must be active before the removal: components on an inactive object are not
    // created yet, and the "drop:destroy" entry is looked for below.
    o.setActive(true);
    Ref<Recorder> dropRef = &drop;
    destroy(&drop);
    engine.runFrame();
    EXPECT_FALSE(dropRef);
    EXPECT_EQ(o.components().size(), 1u);
    EXPECT_EQ(o.getComponent<Recorder>(), &keep);
    // Searched for and not compared as a whole list, because `keep` writes entries of its own in
    // the same frame.
    EXPECT_NE(std::find(journal().begin(), journal().end(), "drop:destroy"), journal().end());
}

TEST_F(ComponentLifecycle, DelayedDestructionWaitsForGameTime) {
    Ref<SceneObject> o = &createObject("A");
    destroy(o.get(), 0.5);
    engine.runFrames(20);  // 0.33 s
    EXPECT_TRUE(o);
    // 40 frames in all make 0.67 s, past the 0.5 s delay.
    engine.runFrames(20);
    EXPECT_FALSE(o);
}

TEST_F(ComponentLifecycle, ReparentingKeepsTheWorldPoseAndFollowsTheNewParentsActivation) {
    SceneObject& a = createObject("A");
    a.transform().setPosition({10, 0, 0});
    a.transform().setRotation(Quat::euler(0, 90, 0));
    SceneObject& b = createObject("B");
    b.transform().setPosition({0, 0, 5});
    b.setParent(&a);
    EXPECT_NEAR(distance(b.transform().position(), {0, 0, 5}), 0.0, 1e-9);
    // A faces +x, so world +z is its left and B sits 10 m behind it and 5 m to its left.
    EXPECT_NEAR(distance(b.transform().localPosition(), {-5, 0, -10}), 0.0, 1e-9);
    a.setActive(false);
    EXPECT_FALSE(b.activeInHierarchy());
    // B's own flag was never cleared; it was off only through A. Without a parent its own flag
    // decides alone, so it is active again.
    b.setParent(nullptr);
    EXPECT_TRUE(b.activeInHierarchy());
}
