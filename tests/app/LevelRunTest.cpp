// Whole level runs on the real content, headless, as the command line makes them.

#include <gtest/gtest.h>

#include "app/LevelRun.h"
#include "app/RunSummary.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "shell/GameComponents.h"
#include "support/TempPrefs.h"

namespace {

RunSummary run(int level, bool autopilot, double seconds, uint64_t seed = 1) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.seed = seed;
    config.sound = false;
    engine::Engine engine(config);
    LevelRunOptions options;
    options.level = level;
    options.autopilot = autopilot;
    options.seconds = seconds;
    options.seed = seed;
    RunSummary summary;
    EXPECT_EQ(runLevel(engine, options, summary), 0);
    return summary;
}

}  // namespace

TEST(LevelRun, TheAutopilotEarnsNearMissesAndMoneyInTwoWayTrafficAtNight) {
    RunSummary s = run(12, true, 120);
    EXPECT_EQ(s.result, "running") << s.reason;
    EXPECT_GT(s.nearMisses, 0);
    EXPECT_EQ(s.currency, s.nearMisses * 200) << "200 a near miss in level 12, on a fresh saved game";
    EXPECT_GT(s.distance, 1.0) << "km";
    EXPECT_GT(s.score, 0);
    EXPECT_NEAR(s.gameSeconds, 120, 0.05);
}

TEST(LevelRun, ACarHeldBackInLevelOneRunsOutOfTime) {
    // No driver: the car only creeps at the highway's minimum speed.
    RunSummary s = run(1, false, 300);
    EXPECT_EQ(s.result, "lost");
    EXPECT_EQ(s.reason, " Time Over");
    EXPECT_EQ(s.timeLeft, 0.0);
    // 211 s of time limit after the 4 s start hold, give or take a frame.
    EXPECT_NEAR(s.gameSeconds, 215, 0.1);
}

TEST(LevelRun, TheSameSeedGivesTheSameRun) {
    RunSummary a = run(12, true, 30, 7);
    RunSummary b = run(12, true, 30, 7);
    EXPECT_EQ(a.toJson(), b.toJson());
}
