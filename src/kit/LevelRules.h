#pragma once
// What sets one level apart from the others, in one table: the game mode, the clock, the
// finish, what passing traffic and stunts pay, whether a crash offers the revive, the
// health bar, the reward, the opening shot, the starting view and what a won level saves.
// Every layer that behaves differently per level reads its row here, so a level's rules
// can be read, and changed, in one place.
//
// Scenes are addressed by build index: 0 is the main menu, 1 to 12 are the levels. Any
// other scene (the main menu, test tracks, tools) gets the neutral row, which has none of
// the levels' special rules.

#include <array>

#include "kit/RunState.h"
#include "platform/math.h"

namespace kit {

/// Build index of the main menu.
inline constexpr int kMainMenuScene = 0;
/// Build indices of the first and the last level.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 12;

struct LevelRules {
    /// What passing traffic does in a level.
    enum class PassRule {
        /// Near misses on both sides pay the level's near-miss reward.
        NearMiss,
        /// The knockout race: overtakes pay by the player's race position.
        Knockout,
        /// Passing traffic counts for nothing.
        None,
    };

    /// When a won level writes one of its achievement keys.
    enum class When {
        Always,
        /// Only when no crash stopped the run (no revive was offered).
        NoCrash,
        /// Only when the hundred-near-misses achievement ("Achievements_5") is saved.
        NearMissAchievementSaved,
    };
    struct Achievement {
        /// Preference key written with 1; nullptr for no achievement.
        const char* key = nullptr;
        When when = When::Always;
    };

    /// The opening shot: where the intro camera's marker hangs on the player car.
    struct IntroShot {
        engine::Vec3 offset;    ///< the marker's position relative to the car, m
        engine::Vec3 rotation;  ///< the marker's world rotation, degrees about x, y and z
    };

    /// Build index of the level; 0 in the neutral row.
    int level = 0;
    /// The scene is one of the levels: its mode replaces whatever the menu stored.
    bool isLevel = false;
    /// The level's game mode (only applied where isLevel).
    RunState::Mode mode = RunState::Mode::OneWay;
    /// The clock of a TimeAttack level, s; 0 for none (the handler's default stays).
    double timeLimit = 0;
    /// z of the finish line, m; 0 where the finish stays where the scene put it.
    double finishDistance = 0;
    /// The distance readout counts the way travelled up instead of the way left down.
    bool distanceCountsUp = false;
    PassRule passRule = PassRule::NearMiss;
    /// Money and score of a near miss; 0 pays nothing.
    int nearMissReward = 0;
    /// Money of a stunt; 0 where stunts pay nothing and are not counted.
    int stuntReward = 0;
    /// Stunts the finish asks for, counted on the "STUNT_VALUE" label; 0 for none.
    int stuntsToWin = 0;
    /// A crash into traffic freezes the game and offers a revive.
    bool offersRevive = false;
    /// The health bar is shown, bumps into traffic cost health and an empty bar loses.
    bool hasHealthBar = false;
    /// The health bar is hidden when the player crosses the finish.
    bool hidesHealthBarAtFinish = true;
    /// An opponent at the finish ends the run only when the player is in the last two places.
    bool onlyLastTwoPlacesLose = false;
    /// A computer-driven car that hits a road cone knocks it off the road.
    bool aiKnocksConesAway = false;
    /// The police car can stop the player, which loses the run.
    bool policeChase = false;
    /// The rescue truck picks up the player car; the vehicle manager follows the truck.
    bool hasRescueTruck = false;
    /// The fixed reward of a won level, money.
    int levelReward = 0;
    /// The chase camera starts in the low view behind the car (TPS) instead of the top view.
    bool startsInTpsView = false;
    /// The on-screen button that switches camera views is shown.
    bool showsChangeCameraButton = false;
    /// The level has an opening shot.
    bool hasIntroShot = false;
    IntroShot introShot;
    /// Achievement keys a won level writes, in this order, before its unlock key.
    std::array<Achievement, 2> achievements{};
    /// The key a won level writes last, unlocking the next one; nullptr for none.
    const char* unlockKey = nullptr;
};

/// The row of a scene: the level's own for 1 to 12, the neutral row for any other index.
const LevelRules& levelRules(int buildIndex);
/// The row of the scene that is running now.
const LevelRules& activeLevelRules();

}  // namespace kit
