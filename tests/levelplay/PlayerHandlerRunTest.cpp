// The run's measuring, its limits and its two ends, on the fixture car after the start hold.

#include "levelplay/LevelplayFixture.h"
#include "kit/RunState.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace levelplay {
using namespace engine;

namespace {

// The tests set speed, position or a limit on a held car, run a known number of frames and compare
// the totals. A frame is 0.02 s, so 50 frames are one second, which is where most expected values
// come from.
class PlayerRun : public LevelplayTest {
protected:
    CanvasScaler& hudScaler() { return *find("KX_GameplayCanvas")->getComponent<CanvasScaler>(); }
};

}  // namespace

TEST_F(PlayerRun, NothingIsMeasuredDuringTheStartHold) {
    loadLevel(1);
    // 150 frames are 3 s, still within the hold. loadLevel() is used since startRun() would take
    // the car past it.
    frames(150);
    ASSERT_FALSE(flow().run().gameStarted);
    EXPECT_EQ(player().distance, 0);
    EXPECT_EQ(player().score, 0);
    EXPECT_EQ(player().timeLeft, 211);
}

TEST_F(PlayerRun, ScoresOverspeedAndDistanceFollowTheSpeed) {
    startRun(2);
    holdCar(60);
    frames(1);  // the first measuring frame after the move
    const double distanceBefore = player().distance;
    const double scoreBefore = player().score;
    frames(50);
    // Score per second is 0.05 times the speed in km/h, so one second at 60 gives 3. The threshold
    // is inclusive here, unlike the one for near misses.
    EXPECT_NEAR(player().score - scoreBefore, 60 * 1.0 * 0.05, 1e-9) << "exactly at the threshold earns";
    EXPECT_EQ(player().highSpeedTotal, 0);

    setSpeed(59.9);
    frames(50);
    EXPECT_NEAR(player().score - scoreBefore, 3.0, 1e-9) << "below it nothing";

    setSpeed(120);
    frames(50);
    // 120 km/h itself counts as overspeed. Total and current are both in seconds and agree as long
    // as there has been a single stretch.
    EXPECT_NEAR(player().highSpeedTotal, 1.0, 1e-9);
    EXPECT_NEAR(player().highSpeedCurrent, 1.0, 1e-9);
    setSpeed(119);
    frames(1);
    EXPECT_EQ(player().highSpeedCurrent, 0) << "a stretch ends below the threshold";
    EXPECT_NEAR(player().highSpeedTotal, 1.0, 1e-9);

    // Distance follows the position and not the speed: the jump adds 0.25 km, while two frames at
    // 119 km/h would add little more than a metre.
    player().transform().setPosition({0, 0.6, 350});
    frames(2);
    EXPECT_NEAR(player().distance - distanceBefore, 0.25, 1e-9) << "km";
}

TEST_F(PlayerRun, OppositeLanesCountOnlyInTwoWayAtHalfTheOverspeed) {
    struct Case {
        int level;
        double speed;  // km/h
        double x;      // m
        bool counts;
    };
    // The opposite side is x up to and including 0, and the speed needed is 60 km/h, half of the
    // 120 for overspeed. Level 12 is the two-way one; in levels 1 and 2 even 100 km/h at x -3
    // gives nothing.
    const Case cases[] = {
        {12, 60, -3, true}, {12, 59.9, -3, false}, {12, 60, 0, true}, {12, 200, 0.5, false},
        {1, 100, -3, false}, {2, 100, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.speed) + " km/h at x " +
                     std::to_string(c.x));
        startRun(c.level);
        holdCar(c.speed, {c.x, 0.6, 100});
        frames(50);
        // The tolerance is just over one 0.02 s frame, so a single frame more or less at the start
        // does not matter.
        EXPECT_NEAR(player().oppositeDirectionTotal, c.counts ? 1.0 : 0.0, 0.021);
        EXPECT_EQ(player().oppositeDirectionCurrent > 0, c.counts);
    }
}

TEST_F(PlayerRun, TimeAttackLevelsCountDownTheirLimitAndEndAtZero) {
    struct Case {
        int level;
        double limit;  // s; the handler's default 100 where the level has none
        bool countsDown;
    };
    const Case cases[] = {{1, 211, true}, {3, 360, true}, {9, 480, true}, {2, 100, false}, {12, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        loadLevel(c.level);
        frames(1);
        // Checked during the start hold, when the limit is set but has not begun to run down.
        EXPECT_EQ(player().timeLeft, c.limit);
        startRun(c.level);
        holdCar(80);
        const double before = player().timeLeft;
        frames(50);
        EXPECT_NEAR(before - player().timeLeft, c.countsDown ? 1.0 : 0.0, 1e-9);
    }

    startRun(1);
    holdCar(80);
    EventRecorder events;
    // At 0.02 s a frame this goes 0.03, 0.01 and then below zero, so the third frame has to clamp
    // it to 0. The loop looks after each frame to catch a negative value that is corrected later.
    player().timeLeft = 0.05;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_GE(player().timeLeft, 0) << "frame " << i;
    }
    EXPECT_EQ(player().timeLeft, 0);
    EXPECT_TRUE(player().gameOver);
    // The leading space belongs to the text and is compared with it.
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), " Time Over");
    EXPECT_EQ(events.died, 1);
    EXPECT_FALSE(controller().canControl);
    EXPECT_FALSE(controller().engineRunning);
    EXPECT_EQ(hudScaler().referenceResolution, Vec2(1, 1)) << "the HUD is pushed off the screen";
}

TEST_F(PlayerRun, AStoppedOrLostCarGoesOnAlongTheCentreLine) {
    struct Case {
        double speed;  // km/h
        Vec3 position;
        bool recovered;
    };
    // Each limit is tested on both sides: 5 km/h and 10 m to the side are still fine, 4.99 and
    // 10.01 are not. The last case is on the centre line and fast enough, so only its height of
    // 10.5 m can trigger the recovery.
    const Case cases[] = {
        {4.99, {3, 0.6, 200}, true},  {5, {3, 0.6, 200}, false},     {50, {10.01, 0.6, 200}, true},
        {50, {10, 0.6, 200}, false},  {50, {-10.01, 0.6, 200}, true}, {50, {0, 10.5, 200}, true},
    };
    startRun(2);
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.speed) + " km/h, x " + std::to_string(c.position.x) + ", y " +
                     std::to_string(c.position.y));
        holdCar(c.speed, c.position, true);
        // Without gravity the car neither drops nor gains downward speed during the frame, which
        // matters in a case only 0.01 km/h from the limit.
        body().useGravity = false;
        frames(1);
        const Vec3 p = player().transform().position();
        if (c.recovered) {
            EXPECT_NEAR(p.x, 0, 1e-9);
            EXPECT_NEAR(p.y, 2, 1e-9);
            // The car is put 10 m further on from where it was, not back at a fixed point, so it
            // loses no distance.
            EXPECT_NEAR(p.z, c.position.z + 10, 1e-3);
            EXPECT_EQ(body().velocity(), Vec3(0, 0, 20)) << "72 km/h straight on";
            EXPECT_EQ(body().angularVelocity(), Vec3{});
            EXPECT_EQ(player().transform().rotation(), Quat::identity());
        } else {
            EXPECT_NEAR(p.x, c.position.x, 1e-9);
            EXPECT_NEAR(p.z, c.position.z, 1e-3);
        }
    }
}

TEST_F(PlayerRun, TheBombArmsAboveEightyAndGoesOffTenSecondsAfterSlowingDown) {
    startRun(2);
    // Set on the running level, so the bomb is tested without the rest of a bomb level's rules.
    flow().run().mode = Mode::Bomb;
    holdCar(90, {0, 0.6, 100}, true);
    body().useGravity = false;
    frames(1);
    EXPECT_TRUE(player().bombTriggered);
    EXPECT_EQ(player().bombHealth, 100) << "the first fast frame only arms it";
    // Lowered so that the gain has room below 100: 50 plus one second at 5 gives 55.
    player().bombHealth = 50;
    frames(50);
    EXPECT_NEAR(player().bombHealth, 55, 1e-9) << "+5 per second above 80 km/h";

    player().bombHealth = 100;
    // 80 is not above the limit, so the bomb drains, at 10 per second: 9.9 s leave 1 of 100. The
    // next 0.2 s would take it to -1, and it has to stop at 0.
    setSpeed(80);
    seconds(9.9);
    EXPECT_FALSE(player().gameOver);
    EXPECT_NEAR(player().bombHealth, 1, 1e-6);
    seconds(0.2);
    EXPECT_TRUE(player().gameOver);
    EXPECT_EQ(player().bombHealth, 0);
    EXPECT_TRUE(body().isKinematic);
}

TEST_F(PlayerRun, ThePoliceStopInLevelTenEndsTheRunOnce) {
    startRun(10);
    holdCar(100);
    EventRecorder events;
    // The flag stays set for all 30 frames, so a handler that acted on it every frame would report
    // more than one death.
    kit::RunState::policeStoppedPlayer = true;
    frames(30);
    EXPECT_EQ(events.died, 1);
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Police chased your car");
    EXPECT_EQ(find("KX_MissionComp Canvas"), nullptr);
    EXPECT_NE(find("KX_Gameover Canvas"), nullptr);
}

TEST_F(PlayerRun, HealthLevelsShowTheBarAndEndWhenItIsEmpty) {
    loadLevel(1);
    frames(1);
    EXPECT_EQ(find("HealthSlider"), nullptr) << "other levels hide the bar";

    startRun(6);
    SceneObject* bar = find("HealthSlider");
    ASSERT_NE(bar, nullptr);
    // The label is found by its place as the fifth child, so reordering the bar's children breaks
    // this lookup.
    EXPECT_EQ(bar->child(4)->getComponent<Text>()->text, "100%");
    holdCar(100);
    EventRecorder events;
    LogCapture log;
    // The slider's value is the health itself: setting it to 0 is enough to lose the run.
    bar->getComponent<Slider>()->setValue(0);
    frames(3);
    EXPECT_EQ(events.died, 1);
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Car Health is Empty. You Loose the Race");
    EXPECT_EQ(find("KX_MissionComp Canvas"), nullptr);
    EXPECT_TRUE(log.contains("Car Health is Empty Mission Failed"));
}

TEST_F(PlayerRun, AWonRunFreezesTheGameOneSecondLaterAndCountsNoPlay) {
    // Starting from 7 rather than nothing shows up both an added play and a reset.
    Prefs::setInt("TotalPlayedCount", 7);
    startRun(2);
    holdCar(100);
    EventRecorder events;
    // A score above zero, so that a best score would be worth storing if a won run stored one
    // here.
    player().score = 900;
    player().completeMission();
    EXPECT_EQ(events.completed, 1);
    EXPECT_EQ(events.died, 0);
    EXPECT_TRUE(player().gameOver);
    EXPECT_FALSE(controller().canControl);
    EXPECT_EQ(hudScaler().referenceResolution, Vec2(1, 1));
    // 0.96 s and then 1.02 s lie on either side of the one-second delay.
    seconds(0.96);
    EXPECT_EQ(Time::timeScale(), 1);
    seconds(0.06);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());
    // Time is frozen by now; the extra frames let anything still pending write to the preferences
    // before they are checked.
    frames(100);
    EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), 7);
    EXPECT_FALSE(Prefs::hasKey("bestScoreOneWay"));
}

}  // namespace levelplay
