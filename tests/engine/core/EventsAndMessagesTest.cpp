// Class-wide events and fields, and named messages.

#include <gtest/gtest.h>

#include "engine/core/TestComponents.h"

using namespace engine;
using namespace enginetest;

namespace {

// Both members are static, so they exist once per program and not once per engine. The test of a
// fresh engine below depends on this: what one engine's run leaves here must not reach the next.
struct Announcer {
    static inline Event<int> OnScore;
    static inline ClassField<int> counter{7};
};

class EventsAndMessages : public ::testing::Test, public EngineFixture {};

}  // namespace

TEST_F(EventsAndMessages, SubscribersRunInOrderAndMayUnsubscribeDuringDispatch) {
    std::vector<std::string> calls;
    // Declared ahead of the first subscriber, which captures it by reference. The real id is
    // filled in below, before the dispatch reads it.
    SubscriptionId second = 0;
    SubscriptionId first = Announcer::OnScore.subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        Announcer::OnScore.unsubscribe(second);  // the next one must not run any more
    });
    second = Announcer::OnScore.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    Announcer::OnScore.subscribe([&](int v) {
        calls.push_back("third " + std::to_string(v));
        // Each run of this subscriber adds one more "late". The first dispatch adds one that stays
        // silent until the second, and the one added by the second dispatch does not run in it
        // either, so "late" shows up once.
        Announcer::OnScore.subscribe([&](int) { calls.push_back("late"); });
    });

    Announcer::OnScore(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1"})) << "added during a dispatch: next time";
    calls.clear();
    Announcer::OnScore.unsubscribe(first);
    Announcer::OnScore(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"third 2", "late"}));
}

// A plain TEST, since it builds two engines itself, one after the other. The inner scope ends the
// first before the second starts, and the component registration is called by hand.
TEST(ClassWideState, AFreshEngineStartsWithFreshClassWideState) {
    registerTestComponents();
    {
        Engine engine(testConfig());
        Announcer::counter = 42;
        Announcer::OnScore.subscribe([](int) {});
        EXPECT_EQ(Announcer::OnScore.subscriberCount(), 1u);
    }
    Engine engine(testConfig());
    // The 42 written under the first engine is gone and the field is back at its initial 7.
    EXPECT_EQ(Announcer::counter.get(), 7);
    EXPECT_EQ(Announcer::OnScore.subscriberCount(), 0u);
}

TEST_F(EventsAndMessages, SendReachesOneObjectAndBroadcastItsActiveSubtree) {
    SceneObject& root = createObject("Root");
    root.setActive(false);
    SceneObject& kid = createObject("Kid", &root);
    SceneObject& off = createObject("Off", &root);
    addRecorder(root, "root1");
    addRecorder(root, "root2").setEnabled(false);  // disabled components still answer
    addRecorder(kid, "kid");
    addRecorder(off, "off");
    off.setActive(false);
    root.setActive(true);
    // Drops whatever the recorders wrote while they were set up and activated, so the comparisons
    // below see message entries only.
    journal().clear();

    root.sendMessage("Ping");
    EXPECT_EQ(journal(), (std::vector<std::string>{"root1:ping", "root2:ping"}));
    journal().clear();
    root.broadcastMessage("PingWith", 5);
    // Broadcast goes on to the active child and passes its argument along. "off" sits on an
    // inactive child and gives no entry.
    EXPECT_EQ(journal(), (std::vector<std::string>{"root1:ping 5", "root2:ping 5", "kid:ping 5"}));
    journal().clear();
    // A message without any receiver is no error and simply leaves the journal empty.
    root.sendMessage("NobodyAnswersThis");
    EXPECT_TRUE(journal().empty());
}
