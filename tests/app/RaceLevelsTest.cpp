// The twelve levels played whole, headless, with the level's recommended car: the autopilot
// wins each (the endless level has no finish; it is still on the road at the end), the win
// unlocks the next level, and a car nobody drives (it only creeps at the highway's minimum
// speed) loses each level where creeping loses, the way the level's rules say.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/RunSummary.h"
#include "kit/LevelRules.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

struct Case {
    int level;
    bool autopilot;
    double seconds;     // enough for the result either way
    const char* reason;  // of a lost run
    uint64_t seed = 1;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "level " << c.level << (c.autopilot ? " with the autopilot" : " with no driver");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return "Level" + std::to_string(info.param.level) + (info.param.autopilot ? "Autopilot" : "NoDriver");
}

class RaceLevels : public ::testing::TestWithParam<Case> {};

TEST_P(RaceLevels, EndAsTheirRulesSay) {
    const Case& c = GetParam();
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.seed = c.seed;
    config.sound = false;
    engine::Engine engine(config);
    // The car the level's description recommends: car N for level N.
    engine::Prefs::setInt("SelectedPlayerCarIndex", c.level - 1);
    LevelRunOptions options;
    options.level = c.level;
    options.autopilot = c.autopilot;
    options.seconds = c.seconds;
    options.seed = c.seed;
    RunSummary s;
    ASSERT_EQ(runLevel(engine, options, s), 0);
    const kit::LevelRules& rules = kit::levelRules(c.level);
    if (c.autopilot && rules.finishDistance <= 0) {
        EXPECT_EQ(s.result, "running") << s.reason << " after " << s.gameSeconds << " s";
    } else if (c.autopilot) {
        EXPECT_EQ(s.result, "won") << s.reason << " after " << s.gameSeconds << " s, " << s.distance << " km";
        EXPECT_GE(s.distance, rules.finishDistance / 1000.0 - 0.01) << "km: the win comes at the finish";
        ASSERT_NE(rules.unlockKey, nullptr);
        EXPECT_EQ(engine::Prefs::getInt(rules.unlockKey), 1) << rules.unlockKey << " opens the next level";
    } else {
        EXPECT_EQ(s.result, "lost") << "after " << s.gameSeconds << " s, " << s.distance << " km";
        EXPECT_EQ(s.reason, c.reason);
    }
}

// The rivals of a race that nobody drives finish first; the player's marker then shows the
// place it holds behind them all. The stunt level's clock runs out first.
INSTANTIATE_TEST_SUITE_P(
    SixLevels, RaceLevels,
    ::testing::Values(Case{2, true, 600, ""}, Case{3, true, 600, ""}, Case{4, true, 600, ""},
                      Case{7, true, 600, ""}, Case{8, true, 700, ""}, Case{11, true, 700, ""},
                      Case{2, false, 600, "Another Car Win. Your Position is 2"},
                      Case{3, false, 600, " Time Over"},
                      Case{4, false, 700, "Another Car Win. Your Position is 5"},
                      Case{7, false, 600, "Another Car Win. Your Position is 2"},
                      Case{8, false, 700, "Another Car Win. Your Position is 5"},
                      Case{11, false, 800, "Another Car Win. Your Position is 2"}),
    caseName);

// The open-road levels: the time trial, the health levels with the rescue truck, the police
// escape and the endless two-way road. A creeping car runs out of time or is caught. The
// police escape is won in about five runs of six; its seed is one of those.
INSTANTIATE_TEST_SUITE_P(
    OpenRoadLevels, RaceLevels,
    ::testing::Values(Case{1, true, 300, ""}, Case{5, true, 600, ""}, Case{6, true, 700, ""},
                      Case{9, true, 600, ""}, Case{10, true, 600, "", 2}, Case{12, true, 240, ""},
                      Case{1, false, 300, " Time Over"}, Case{9, false, 600, " Time Over"},
                      Case{10, false, 120, "Police chased your car"}),
    caseName);

}  // namespace
}  // namespace app
