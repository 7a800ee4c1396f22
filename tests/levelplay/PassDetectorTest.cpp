// Near misses: a traffic car's trigger volume beside the car, then gone, at a speed above the
// scoring threshold (60 km/h in the kit).

#include "levelplay/LevelplayFixture.h"
#include "platform/prefs.h"

namespace levelplay {
using namespace engine;

namespace {

constexpr double kBeside = 2.3;  // m from the car's centre to the traffic car's
constexpr double kFast = 100;    // km/h

// Each test follows one order: start the run, hold the car at a speed, bring a traffic car beside
// it, then take it away. The near miss is scored at the last step, so the speed set just before it
// decides.
class NearMiss : public LevelplayTest {};

/// Answers the message the high beams send to the car ahead.
class LaneChangeRecorder : public Component {
public:
    int requests = 0;
    void changeLanes() { ++requests; }
    // The message is matched by the string, which is spelled "ChangeLines" unlike the method.
    // Renaming the method is harmless, but changing the string would leave the counter at 0.
    static void messages(MessageTable<LaneChangeRecorder>& t) { t.on<&LaneChangeRecorder::changeLanes>("ChangeLines"); }
};

}  // namespace

// Level 4 counts overtakes instead (MissionRulesTest).
TEST_F(NearMiss, PaysTheLevelsRewardAndNoneInLevelThree) {
    struct Case {
        int level;
        // 0 is a different result from -1: the near miss is counted and announced, but pays
        // nothing.
        int reward;  // -1: no near miss at all
    };
    const Case cases[] = {{1, 100}, {2, 0}, {3, -1}, {5, 200}, {6, 200},
                          {7, 0},   {8, 0}, {9, 200}, {10, 200}, {11, 0}, {12, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startRun(c.level);
        holdCar(kFast);
        // Currency is kept in the preferences and carries over from level to level in this loop,
        // so the checks compare differences.
        const double scoreBefore = player().score;
        const int currencyBefore = Prefs::getInt("Currency");
        EventRecorder events;
        SceneObject& traffic = trafficCar("TrafficCar3(Clone)", {});
        placeBeside(traffic, kBeside);
        if (c.reward >= 0) {
            EXPECT_EQ(player().currentTrafficCarNameRight, "TrafficCar3(Clone)");
        }
        removeFromSide(traffic);

        if (c.reward < 0) {
            EXPECT_EQ(player().nearMisses, 0);
            EXPECT_TRUE(events.nearMisses.empty());
            // With no event recorded, the checks below would index an empty list.
            continue;
        }
        EXPECT_EQ(player().nearMisses, 1);
        EXPECT_EQ(player().combo, 1);
        ASSERT_EQ(events.nearMisses.size(), 1u);
        EXPECT_EQ(events.nearMisses[0].score, c.reward);
        EXPECT_EQ(events.nearMisses[0].side, Side::Right);
        EXPECT_EQ(Prefs::getInt("Currency") - currencyBefore, c.reward);
        // Score grows by the reward; only the two frames of driving add to it besides.
        EXPECT_NEAR(player().score - scoreBefore, c.reward, 1.0);
        // Only a near miss that pays counts towards the achievement, so level 2 leaves this at 0
        // although nearMisses is 1. Each paying level expects 1 and not a running total, so the
        // count has to start from zero in every run.
        EXPECT_EQ(PlayerHandler::nearMissesForAchievements.get(), c.reward > 0 ? 1 : 0);
        EXPECT_TRUE(player().currentTrafficCarNameRight.empty()) << "the pass is over";
    }
}

TEST_F(NearMiss, NeedsASpeedStrictlyAboveTheScoringThreshold) {
    struct Case {
        double speed;  // km/h while the traffic car leaves
        bool counts;
    };
    // The limit itself does not count: 60 gives nothing, 60.01 gives one near miss.
    const Case cases[] = {{60, false}, {60.01, true}, {59, false}, {140, true}};
    startRun(1);
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.speed) + " km/h");
        holdCar(kFast);
        // All cases share one run, so nearMisses keeps growing and only the difference tells what
        // this pass added.
        const int before = player().nearMisses;
        SceneObject& traffic = trafficCar("TrafficCar5(Clone)", {});
        placeBeside(traffic, -kBeside);
        EXPECT_EQ(player().currentTrafficCarNameLeft, "TrafficCar5(Clone)");
        // The car came alongside at 100 km/h. Changing the speed only now shows that the speed on
        // leaving matters, not the one on arriving.
        setSpeed(c.speed);
        removeFromSide(traffic);
        EXPECT_EQ(player().nearMisses - before, c.counts ? 1 : 0);
        EXPECT_TRUE(player().currentTrafficCarNameLeft.empty()) << "the memory is cleared either way";
        destroy(&traffic);
    }
}

TEST_F(NearMiss, ACarLostAtTheThresholdIsNotPaidLater) {
    startRun(12);
    holdCar(kFast);
    EventRecorder events;
    SceneObject& traffic = trafficCar("TrafficCar9(Clone)", {});
    placeBeside(traffic, kBeside);
    setSpeed(60);
    removeFromSide(traffic);
    // Back above the threshold with the side already empty. The five frames give a late payment
    // the chance to show up; level 12 would pay 200.
    setSpeed(kFast);
    frames(5);
    EXPECT_EQ(player().nearMisses, 0);
    EXPECT_TRUE(events.nearMisses.empty());
}

TEST_F(NearMiss, BothSidesInOneStepCountTwiceLeftFirst) {
    startRun(5);
    holdCar(kFast);
    EventRecorder events;
    SceneObject& left = trafficCar("TrafficCar1(Clone)", {});
    SceneObject& right = trafficCar("TrafficCar2(Clone)", {});
    const Vec3 p = player().transform().position();
    // Both cars are moved before any frame runs, so they arrive together and, further down, leave
    // together. Moving them one after the other with frames between would not test the order
    // within a step.
    left.transform().setPosition({p.x - kBeside, p.y + 0.15, p.z});
    right.transform().setPosition({p.x + kBeside, p.y + 0.15, p.z});
    frames(2);
    left.transform().setPosition({50, 0, -500});
    right.transform().setPosition({-50, 0, -500});
    frames(2);

    // An assertion, because the next lines index both entries.
    ASSERT_EQ(events.nearMisses.size(), 2u);
    EXPECT_EQ(events.nearMisses[0].side, Side::Left);
    EXPECT_EQ(events.nearMisses[1].side, Side::Right);
    EXPECT_EQ(player().combo, 2);
    EXPECT_EQ(player().maxCombo, 2);
    EXPECT_EQ(player().nearMisses, 2);
}

TEST_F(NearMiss, TheSolidBodyEndsAPassInProgress) {
    startRun(1);
    holdCar(kFast);
    SceneObject& traffic = trafficCar("TrafficCar7(Clone)", {});
    placeBeside(traffic, kBeside);
    ASSERT_FALSE(player().currentTrafficCarNameRight.empty());
    // The trigger volume is gone and the body itself is within the ray's reach.
    traffic.findChild("TriggerVolume")->setActive(false);
    // At 1.5 m, with the trigger volume off, the side is not empty but holds the solid body. That
    // has to end the pass just as an empty side does, and it still pays.
    placeBeside(traffic, 1.5);
    EXPECT_EQ(player().nearMisses, 1);
    EXPECT_TRUE(player().currentTrafficCarNameRight.empty());
}

TEST_F(NearMiss, TheComboEndsTwoSecondsAfterTheLastNearMiss) {
    startRun(1);
    holdCar(kFast);
    SceneObject& traffic = trafficCar("TrafficCar4(Clone)", {});
    // The same car passes three times and counts each time, so a repeated name does not block a
    // new near miss.
    for (int pass = 0; pass < 3; ++pass) {
        placeBeside(traffic, kBeside);
        removeFromSide(traffic);
    }
    ASSERT_EQ(player().combo, 3);
    // 1.9 s and then 0.2 s more make 2.1 s, which puts the two checks on either side of the 2 s
    // limit.
    seconds(1.9);
    EXPECT_EQ(player().combo, 3);
    seconds(0.2);
    EXPECT_EQ(player().combo, 0);
    EXPECT_EQ(player().maxCombo, 3) << "the best chain stays";
    EXPECT_EQ(player().nearMisses, 3);
}

TEST_F(NearMiss, TheHundredthRewardedNearMissUnlocksTheAchievement) {
    startRun(1);
    holdCar(kFast);
    // Two passes lead from 98 over 99 to 100, so the key is seen missing one short of the goal and
    // set on reaching it. Level 1 is used because its near misses pay.
    PlayerHandler::nearMissesForAchievements = 98;
    SceneObject& traffic = trafficCar("TrafficCar6(Clone)", {});
    placeBeside(traffic, kBeside);
    removeFromSide(traffic);
    EXPECT_EQ(PlayerHandler::nearMissesForAchievements.get(), 99);
    EXPECT_FALSE(Prefs::hasKey("Achievements_5"));
    placeBeside(traffic, kBeside);
    removeFromSide(traffic);
    EXPECT_EQ(Prefs::getInt("Achievements_5"), 1);
}

TEST_F(NearMiss, HighBeamsAskTheCarAheadToChangeLanes) {
    registerComponent<LaneChangeRecorder>("LaneChangeRecorder");
    startRun(12);
    holdCar(kFast);
    SceneObject& ahead = trafficCar("TrafficCar8(Clone)", {});
    auto* recorder = ahead.addComponent<LaneChangeRecorder>();
    const Vec3 p = player().transform().position();
    ahead.transform().setPosition({p.x, p.y + 0.15, p.z + 15});
    frames(3);
    EXPECT_EQ(recorder->requests, 0) << "no flashing, no request";
    controller().highBeamHeadLightsOn = true;
    frames(1);
    EXPECT_EQ(recorder->requests, 1);
    // The gap was measured from p, seven frames ago at the end of this test. Even at 100 km/h,
    // about 0.56 m per 0.02 s frame, that is under 4 m, so the car ahead stays beyond 20 m.
    ahead.transform().setPosition({p.x, p.y + 0.15, p.z + 25});
    frames(3);
    EXPECT_EQ(recorder->requests, 2) << "out of the 20 m reach from the second step on";
}

}  // namespace levelplay
