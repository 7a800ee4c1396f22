// Game time and real time, physics steps, scheduled calls and timed sequences.

#include <gtest/gtest.h>

#include "engine/core/TestComponents.h"

using namespace engine;
using namespace enginetest;

namespace {

// Each test runs a fresh engine in frames of 1/60 s and then reads the clock, a step counter or
// the log that a Waiter keeps. Sequences are coroutines started with startSequence; they write to
// the log as they resume, so the order of its entries shows where in a frame each wait ends.
// Scheduled calls go through invoke and invokeRepeating instead and only raise a counter. The two
// kinds differ when an object is deactivated: its sequences end, while its scheduled calls go on.
class TimeAndSequences : public ::testing::Test, public EngineFixture {};

struct Waiter : Component {
    std::vector<std::string> log;
    Sequence gameWait(double s) {
        co_await WaitSeconds{s};
        log.push_back("game");
    }
    Sequence realWait(double s) {
        co_await WaitRealSeconds{s};
        log.push_back("real");
    }
    Sequence steps() {
        log.push_back("start");
        co_await NextFrame{};
        log.push_back("next frame");
        co_await NextPhysicsStep{};
        log.push_back("physics");
        co_await EndOfFrame{};
        log.push_back("end of frame");
    }
    Sequence child() {
        co_await WaitSeconds{0.1};
        log.push_back("child done");
    }
    Sequence parent() {
        log.push_back("parent start");
        // The parent stays suspended here until the child returns, so "child done" comes before
        // "parent done" in the log.
        co_await child();
        log.push_back("parent done");
    }
    Sequence forever() {
        // This never returns by itself, so only the engine can end it, which is what the
        // deactivation test relies on.
        while (true) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }
    int calls = 0;
    void count() { ++calls; }
    // Adds one entry per frame as a marker between onFrame and the end of the frame. Tests that
    // compare the whole log must expect these entries or erase them.
    void onLateFrame() override { log.push_back("late"); }
};

}  // namespace

TEST_F(TimeAndSequences, PhysicsStepsFollowGameTime) {
    engine.runFrames(60);  // one second at 60 frames per second
    EXPECT_NEAR(Time::time(), 1.0, 1e-9);
    SceneObject& o = createObject("A");
    // Added after the first second has passed, so its counter covers the next 60 frames only: 1 s
    // / 0.02 s = 50 steps.
    auto& r = addRecorder(o, "a");
    engine.runFrames(60);
    EXPECT_EQ(r.physicsSteps, 50) << "0.02 s steps";
    // At half speed 60 frames advance game time by 0.5 s, which gives 25 steps. Game time ends at
    // 1 + 1 + 0.5 = 2.5 s while real time reaches 3 s.
    Time::setTimeScale(0.5);
    r.physicsSteps = 0;
    engine.runFrames(60);
    EXPECT_EQ(r.physicsSteps, 25);
    EXPECT_NEAR(Time::time(), 2.5, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0, 1e-9);
}

TEST_F(TimeAndSequences, GameTimeWaitsStopAtTimeScaleZeroAndRealTimeWaitsDoNot) {
    auto* w = createObject("W").addComponent<Waiter>();
    w->startSequence(w->gameWait(0.5));
    w->startSequence(w->realWait(0.5));
    Time::setTimeScale(0);
    engine.runFrames(120);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "real"), 1);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "game"), 0);
    Time::setTimeScale(1);
    // The 0.5 s wait needs 30 frames; one more keeps rounding in the summed time from deciding the
    // result.
    engine.runFrames(31);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "game"), 1);
}

TEST_F(TimeAndSequences, WaitKindsResumeAtTheirPointOfTheFrame) {
    auto* w = createObject("W").addComponent<Waiter>();
    w->startSequence(w->steps());
    EXPECT_EQ(w->log, (std::vector<std::string>{"start"})) << "a sequence runs to its first wait at once";
    engine.runFrame();  // next frame resumes after onFrame, before onLateFrame
    engine.runFrame();  // the physics step of this frame, then end of frame after late
    EXPECT_EQ(w->log, (std::vector<std::string>{"start", "next frame", "late", "physics", "late", "end of frame"}));
}

TEST_F(TimeAndSequences, AwaitingASequenceWaitsForItsEnd) {
    auto* w = createObject("W").addComponent<Waiter>();
    w->startSequence(w->parent());
    // Five frames make 0.083 s, short of the child's 0.1 s wait; ten make 0.167 s, which is past
    // it.
    engine.runFrames(5);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "parent done"), 0);
    engine.runFrames(5);
    std::erase(w->log, "late");
    EXPECT_EQ(w->log, (std::vector<std::string>{"parent start", "child done", "parent done"}));
}

TEST_F(TimeAndSequences, DeactivationEndsSequencesButScheduledCallsGoOn) {
    SceneObject& o = createObject("W");
    auto* w = o.addComponent<Waiter>();
    w->startSequence(w->forever());
    w->invokeRepeating(&Waiter::count, 0.1, 0.1);
    engine.runFrames(3);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "tick"), 3);
    o.setActive(false);
    // 90 frames are 1.5 s, time for about 15 calls at 0.1 s apart, so the check for at least 10
    // leaves room.
    engine.runFrames(90);
    o.setActive(true);
    engine.runFrames(3);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "tick"), 3) << "the sequence ended for good";
    EXPECT_GE(w->calls, 10) << "scheduled calls outlive deactivation";
    int before = w->calls;
    w->cancelInvoke(&Waiter::count);
    EXPECT_FALSE(w->isInvoking(&Waiter::count));
    engine.runFrames(30);
    EXPECT_EQ(w->calls, before);
}

TEST_F(TimeAndSequences, ScheduledCallsEndWithTheirComponent) {
    Ref<SceneObject> o = &createObject("W");
    auto* w = o->addComponent<Waiter>();
    w->invoke(&Waiter::count, 0.2);
    destroy(o.get());
    engine.runFrames(30);  // would crash or call a dead component if the call survived
    EXPECT_FALSE(o);
}

TEST_F(TimeAndSequences, ASingleCallRunsOnceAfterItsDelay) {
    auto* w = createObject("W").addComponent<Waiter>();
    w->invoke(&Waiter::count, 0.25);
    engine.runFrames(14);  // 0.233 s
    EXPECT_EQ(w->calls, 0);
    // 16 frames make 0.267 s. Frame 15 would land right on 0.25 s, where rounding could tip the
    // result either way.
    engine.runFrames(2);
    EXPECT_EQ(w->calls, 1);
    engine.runFrames(60);
    EXPECT_EQ(w->calls, 1);
}
