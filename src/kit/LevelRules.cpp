/*
 * Holds one constant row of rules per level and hands out references to them. A build index
 * selects its row by position, and an index outside the levels gets the neutral row, so callers
 * need no null check. The active row is looked up afresh on each call: a reference kept across a
 * scene change goes on describing the earlier scene.
 */
#include "kit/LevelRules.h"

#include "platform/world.h"

namespace kit {

namespace {

using Mode = RunState::Mode;
using Pass = LevelRules::PassRule;
using When = LevelRules::When;

// The opening shots that several levels share.
constexpr LevelRules::IntroShot kBesideRearWheel{{-1.5, -0.5, -2.3}, {0, 20, 0}};
// Five metres along z from the car and turned 180 degrees about y, so the marker looks back at it.
constexpr LevelRules::IntroShot kFacingTheCar{{0, 0, 5}, {0, 180, 0}};
// Over 17 m, a tilt of 10 degrees drops 17 × tan 10° ≈ 3 m, which is the marker's height, so with
// the car facing along z the view is centred on the car's origin.
constexpr LevelRules::IntroShot kHighBehind{{0, 3, -17}, {10, 0, 0}};

// Built from the member defaults in the header alone, which also fill whatever a level's row
// leaves out. Changing a default there therefore changes this row and each level that does not
// name the field: level 2 names neither a mode nor a near-miss reward, so it runs OneWay and its
// near misses pay 0.
const LevelRules kNeutral{};

// Indexed by level - 1. Fields left out keep the neutral row's value.
const std::array<LevelRules, kLastLevel> kLevels{{
    {.level = 1, .isLevel = true, .mode = Mode::TimeAttack, .timeLimit = 211, .finishDistance = 6000,
     .nearMissReward = 100, .offersRevive = true, .levelReward = 1000, .startsInTpsView = true,
     .hasIntroShot = true, .introShot = {{1.5, -0.5, -0.1}, {0, -20, 0}},
     .achievements = {{{"Achievements_1"}}}, .unlockKey = "level_2"},
    {.level = 2, .isLevel = true, .finishDistance = 10000, .aiKnocksConesAway = true, .levelReward = 2000,
     .hasIntroShot = true,
     .introShot = kFacingTheCar, .achievements = {{{"Achievements_2"}}}, .unlockKey = "level_3"},
    // The stunt level: no near misses, twenty stunts before the finish counts.
    {.level = 3, .isLevel = true, .mode = Mode::TimeAttack, .timeLimit = 360, .finishDistance = 10000,
     .passRule = Pass::None, .stuntReward = 200, .stuntsToWin = 20, .offersRevive = true,
     .hidesHealthBarAtFinish = false, .levelReward = 3000, .hasIntroShot = true, .introShot = kFacingTheCar,
     .achievements = {{{"Achievements_3"}}}, .unlockKey = "level_4"},
    {.level = 4, .isLevel = true, .finishDistance = 10000, .passRule = Pass::Knockout,
     .onlyLastTwoPlacesLose = true, .levelReward = 4000, .startsInTpsView = true, .hasIntroShot = true,
     .introShot = kHighBehind, .achievements = {{{"Achievements_4"}}}, .unlockKey = "level_5"},
    {.level = 5, .isLevel = true, .finishDistance = 10000, .nearMissReward = 200, .hasHealthBar = true,
     .hasRescueTruck = true, .levelReward = 5000, .hasIntroShot = true, .introShot = kBesideRearWheel,
     .unlockKey = "level_6"},
    {.level = 6, .isLevel = true, .finishDistance = 15000, .nearMissReward = 200, .hasHealthBar = true,
     .hasRescueTruck = true, .levelReward = 6000, .hasIntroShot = true, .introShot = kBesideRearWheel,
     .achievements = {{{"Achievements_6"}}}, .unlockKey = "level_7"},
    {.level = 7, .isLevel = true, .finishDistance = 15000, .stuntReward = 200, .offersRevive = true,
     .levelReward = 7000, .startsInTpsView = true, .hasIntroShot = true, .introShot = {{0, 20, 0}, {90, 0, 0}},
     .achievements = {{{"Achievements_7"}, {"Achievements_13", When::NoCrash}}}, .unlockKey = "level_8"},
    {.level = 8, .isLevel = true, .finishDistance = 20000, .levelReward = 8000, .startsInTpsView = true,
     .hasIntroShot = true, .introShot = kBesideRearWheel, .achievements = {{{"Achievements_8"}}},
     .unlockKey = "level_9"},
    {.level = 9, .isLevel = true, .mode = Mode::TimeAttack, .timeLimit = 480, .finishDistance = 15000,
     .nearMissReward = 200, .hasHealthBar = true, .hasRescueTruck = true, .levelReward = 8000, .startsInTpsView = true,
     .hasIntroShot = true, .introShot = {{0, 1, 0}, {20, 0, 0}},
     .achievements = {{{"Achievements_9", When::NoCrash}}}, .unlockKey = "level_10"},
    {.level = 10, .isLevel = true, .finishDistance = 15000, .nearMissReward = 200, .policeChase = true,
     .levelReward = 10000, .startsInTpsView = true, .hasIntroShot = true, .introShot = kBesideRearWheel,
     .achievements = {{{"Achievements_10", When::NearMissAchievementSaved}}}, .unlockKey = "level_11"},
    {.level = 11, .isLevel = true, .finishDistance = 20000, .stuntReward = 500, .offersRevive = true,
     .levelReward = 10000, .hasIntroShot = true, .introShot = kBesideRearWheel,
     .achievements = {{{"Achievements_11"}}}, .unlockKey = "level_12"},
    // The endless two-way level: no finish, no reward; it unlocks nothing new and writes its
    // own key again.
    {.level = 12, .isLevel = true, .mode = Mode::TwoWay, .distanceCountsUp = true, .nearMissReward = 200,
     .offersRevive = true, .showsChangeCameraButton = true, .hasIntroShot = true, .introShot = kHighBehind,
     .achievements = {{{"Achievements_12", When::NoCrash}}}, .unlockKey = "level_12"},
}};

}  // namespace

const LevelRules& levelRules(int buildIndex) {
    // Index 0, negative indices and those from 13 up all end here.
    if (buildIndex < kFirstLevel || buildIndex > kLastLevel) return kNeutral;
    // Build index 3 reads kLevels[2]. The row's own `level` field is not consulted, so rows must
    // stay in level order. Raising kLastLevel without adding a row leaves a default row at the
    // end, with isLevel false.
    return kLevels[static_cast<size_t>(buildIndex - kFirstLevel)];
}

const LevelRules& activeLevelRules() { return levelRules(engine::Scenes::activeIndex()); }

}  // namespace kit
