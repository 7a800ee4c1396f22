// The level rules table against what each level has always played like: the modes and
// clocks, the finish, the revive, the health bar, the pass rule, the rewards and the keys a
// won level writes. A shifted or mistyped row changes a level without any other test noticing.

#include <gtest/gtest.h>

#include <string>

#include "kit/LevelRules.h"

namespace kit {
namespace {

using Mode = RunState::Mode;
using Pass = LevelRules::PassRule;
using When = LevelRules::When;

// Looks up levelRules for levels 1 to 12 and compares the result with rows written out by hand,
// split over three tables: play and rewards, camera and chase, and saved keys. A last test asks
// for scenes outside that range and expects one neutral row. The tests share no state and can run
// in any order. The expected values are repeated here and not derived from the rules, so a
// deliberate change to a level needs its row here changed as well.
TEST(LevelRules, EachLevelKeepsItsModeClockFinishAndRewards) {
    const struct Case {
        int level;
        Mode mode;
        double timeLimit;       // s, 0 for none
        double finishDistance;  // m, 0 for none
        Pass pass;
        int nearMissReward;
        int stuntReward;
        bool revive;
        bool health;
        int levelReward;
    } cases[] = {
        {1, Mode::TimeAttack, 211, 6000, Pass::NearMiss, 100, 0, true, false, 1000},
        {2, Mode::OneWay, 0, 10000, Pass::NearMiss, 0, 0, false, false, 2000},
        {3, Mode::TimeAttack, 360, 10000, Pass::None, 0, 200, true, false, 3000},
        {4, Mode::OneWay, 0, 10000, Pass::Knockout, 0, 0, false, false, 4000},
        {5, Mode::OneWay, 0, 10000, Pass::NearMiss, 200, 0, false, true, 5000},
        {6, Mode::OneWay, 0, 15000, Pass::NearMiss, 200, 0, false, true, 6000},
        {7, Mode::OneWay, 0, 15000, Pass::NearMiss, 0, 200, true, false, 7000},
        {8, Mode::OneWay, 0, 20000, Pass::NearMiss, 0, 0, false, false, 8000},
        {9, Mode::TimeAttack, 480, 15000, Pass::NearMiss, 200, 0, false, true, 8000},
        {10, Mode::OneWay, 0, 15000, Pass::NearMiss, 200, 0, false, false, 10000},
        {11, Mode::OneWay, 0, 20000, Pass::NearMiss, 0, 500, true, false, 10000},
        {12, Mode::TwoWay, 0, 0, Pass::NearMiss, 200, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        // Names the level in each failure message, since the checks below are the same lines for
        // every row.
        SCOPED_TRACE("level " + std::to_string(c.level));
        const LevelRules& rules = levelRules(c.level);
        // Catches a row in the wrong place even where its other columns agree with its
        // neighbour's: if levelRules(2) returned the row of level 3, this would fail first.
        EXPECT_EQ(rules.level, c.level);
        EXPECT_TRUE(rules.isLevel);
        EXPECT_EQ(rules.mode, c.mode);
        // Only the TimeAttack rows, 1, 3 and 9, carry a limit. The limits and distances are whole
        // numbers that a double holds exactly, so plain equality is enough.
        EXPECT_EQ(rules.timeLimit, c.timeLimit);
        EXPECT_EQ(rules.finishDistance, c.finishDistance);
        EXPECT_EQ(rules.passRule, c.pass);
        EXPECT_EQ(rules.nearMissReward, c.nearMissReward);
        // No level pays for both near misses and stunts: where one reward is above 0, the other is
        // 0.
        EXPECT_EQ(rules.stuntReward, c.stuntReward);
        EXPECT_EQ(rules.offersRevive, c.revive);
        // No level has both a revive and a health bar, though 2, 4, 8 and 10 have neither.
        EXPECT_EQ(rules.hasHealthBar, c.health);
        // Not simply 1000 per level: 9 pays 8000 as 8 does, 11 pays 10000 as 10 does, and 12 pays
        // 0.
        EXPECT_EQ(rules.levelReward, c.levelReward);
        // Only the endless level has no finish; it counts its distance up instead.
        EXPECT_EQ(rules.distanceCountsUp, c.finishDistance == 0);
        EXPECT_TRUE(rules.hasIntroShot);
    }
}

TEST(LevelRules, EachLevelKeepsItsOwnFinishCameraAndChaseRules) {
    // The flags at the end of a row are all bools, so two exchanged values still compile; keep
    // each row in the order of these fields.
    const struct Case {
        int level;
        bool tpsView;
        int stuntsToWin;
        bool lastTwoLose;
        bool police;
        bool truck;
        bool changeCameraButton;
    } cases[] = {
        {1, true, 0, false, false, false, false},   {2, false, 0, false, false, false, false},
        {3, false, 20, false, false, false, false}, {4, true, 0, true, false, false, false},
        {5, false, 0, false, false, true, false},   {6, false, 0, false, false, true, false},
        {7, true, 0, false, false, false, false},   {8, true, 0, false, false, false, false},
        {9, true, 0, false, false, true, false},    {10, true, 0, false, true, false, false},
        {11, false, 0, false, false, false, false}, {12, false, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const LevelRules& rules = levelRules(c.level);
        EXPECT_EQ(rules.startsInTpsView, c.tpsView);
        // Only level 3 sets a target, 20 stunts. Levels 7 and 11 pay for stunts without requiring
        // a number of them.
        EXPECT_EQ(rules.stuntsToWin, c.stuntsToWin);
        // The stunt level keeps the health bar's state when the player finishes.
        EXPECT_EQ(rules.hidesHealthBarAtFinish, c.stuntsToWin == 0);
        // True for level 4 alone, the one whose pass rule is Knockout.
        EXPECT_EQ(rules.onlyLastTwoPlacesLose, c.lastTwoLose);
        EXPECT_EQ(rules.policeChase, c.police);
        // The truck levels, 5, 6 and 9, are the same three that have a health bar in the first
        // table.
        EXPECT_EQ(rules.hasRescueTruck, c.truck);
        EXPECT_EQ(rules.showsChangeCameraButton, c.changeCameraButton);
    }
}

TEST(LevelRules, AWonLevelWritesItsAchievementsThenUnlocksTheNext) {
    const struct Case {
        int level;
        const char* first;
        // Compared only when first is set, so the value in the row of level 5, which has no
        // achievement, is a filler.
        When firstWhen;
        const char* second;  // nullptr for none
        const char* unlock;
    } cases[] = {
        {1, "Achievements_1", When::Always, nullptr, "level_2"},
        {2, "Achievements_2", When::Always, nullptr, "level_3"},
        {3, "Achievements_3", When::Always, nullptr, "level_4"},
        {4, "Achievements_4", When::Always, nullptr, "level_5"},
        {5, nullptr, When::Always, nullptr, "level_6"},
        {6, "Achievements_6", When::Always, nullptr, "level_7"},
        {7, "Achievements_7", When::Always, "Achievements_13", "level_8"},
        {8, "Achievements_8", When::Always, nullptr, "level_9"},
        {9, "Achievements_9", When::NoCrash, nullptr, "level_10"},
        {10, "Achievements_10", When::NearMissAchievementSaved, nullptr, "level_11"},
        {11, "Achievements_11", When::Always, nullptr, "level_12"},
        // The last level unlocks nothing new.
        {12, "Achievements_12", When::NoCrash, nullptr, "level_12"},
    };
    // Compares the text, as EXPECT_EQ on two char pointers would compare addresses. Two nulls
    // match and a null never matches a key; both pointers are tested before std::string is built,
    // because building one from null is undefined.
    auto same = [](const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const LevelRules& rules = levelRules(c.level);
        EXPECT_TRUE(same(rules.achievements[0].key, c.first)) << (rules.achievements[0].key ? rules.achievements[0].key : "none");
        if (c.first) {
            EXPECT_EQ(rules.achievements[0].when, c.firstWhen);
        }
        EXPECT_TRUE(same(rules.achievements[1].key, c.second)) << (rules.achievements[1].key ? rules.achievements[1].key : "none");
        // Level 7 is the only row with a second key, so its condition is written here and has no
        // column of its own.
        if (c.second) {
            EXPECT_EQ(rules.achievements[1].when, When::NoCrash);
        }
        EXPECT_TRUE(same(rules.unlockKey, c.unlock));
    }
}

TEST(LevelRules, EveryOtherSceneGetsTheNeutralRow) {
    // Besides the menu, these are a negative number, the first number past the last level and one
    // far beyond, so a bounds check that is off by one at 13 shows up.
    for (int scene : {kMainMenuScene, -1, 13, 40}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        const LevelRules& rules = levelRules(scene);
        EXPECT_FALSE(rules.isLevel);
        // The row does not echo the number asked for: levelRules(13) reports level 0.
        EXPECT_EQ(rules.level, 0);
        // Level 2 is OneWay too, so the mode cannot tell a level from another scene; isLevel does.
        EXPECT_EQ(rules.mode, Mode::OneWay);
        EXPECT_EQ(rules.timeLimit, 0);
        EXPECT_EQ(rules.finishDistance, 0);
        // The finish distance is 0 here as on level 12, yet the distance does not count up, so
        // neither value can be worked out from the other outside the levels.
        EXPECT_FALSE(rules.distanceCountsUp);
        // Outside the levels traffic is still watched for near misses, but nothing pays.
        EXPECT_EQ(rules.passRule, Pass::NearMiss);
        EXPECT_EQ(rules.nearMissReward, 0);
        EXPECT_EQ(rules.stuntReward, 0);
        EXPECT_EQ(rules.stuntsToWin, 0);
        EXPECT_FALSE(rules.offersRevive);
        EXPECT_FALSE(rules.hasHealthBar);
        // True although there is no bar to hide, in line with the levels that have no stunt
        // target.
        EXPECT_TRUE(rules.hidesHealthBarAtFinish);
        EXPECT_FALSE(rules.onlyLastTwoPlacesLose);
        EXPECT_FALSE(rules.policeChase);
        EXPECT_FALSE(rules.hasRescueTruck);
        EXPECT_EQ(rules.levelReward, 0);
        EXPECT_FALSE(rules.startsInTpsView);
        EXPECT_FALSE(rules.showsChangeCameraButton);
        EXPECT_FALSE(rules.hasIntroShot);
        // Both slots and the unlock key are null, not empty strings, so code that writes them must
        // test for null first.
        EXPECT_EQ(rules.achievements[0].key, nullptr);
        EXPECT_EQ(rules.achievements[1].key, nullptr);
        EXPECT_EQ(rules.unlockKey, nullptr);
    }
}

}  // namespace
}  // namespace kit
