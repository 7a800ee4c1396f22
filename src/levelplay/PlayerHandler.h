#pragma once
// The player car's game state. Next to the vehicle controller on every player-car template:
// while a level runs it measures speed, distance, score, overspeed and opposite-lane time,
// counts down the time limit, pays near misses of traffic cars, puts a car that stopped or
// left the road back on it, and ends the run. Its class-wide events tell the flow
// controller, the results panels, the HUD and the cameras.
//
// Speeds km/h (the controller's), distance km, positions m, times game seconds, money as
// the saved game's 32-bit integer. The handler keeps the run's life cycle, its measuring,
// road recovery and its end; what triggers and contacts mean for the run is its
// MissionRules, and the traffic it passes is watched by its PassDetector.

#include <string>

#include "levelplay/MissionRules.h"
#include "levelplay/PassDetector.h"
#include "levelplay/ScorePopups.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace road {
class RoadPool;
}
namespace kit {
class HighwaySettings;
}
namespace vehicle {
class CarController;
}

namespace levelplay {
class PlayerHandler : public engine::Component {
public:
    using Side = ScorePopups::Side;

    // ---- Wiring, found at creation ----------------------------------------------------
    /// The car's controller, on this object or a parent.
    engine::Ref<vehicle::CarController> carController;
    /// The scene's road pool; road recovery runs only where there is one.
    engine::Ref<road::RoadPool> roadPool;
    /// The car's physics body.
    engine::Ref<engine::PhysicsBody> rigid;
    /// The HUD's health bar ("HealthSlider").
    engine::Ref<engine::SceneObject> healthBar;

    // ---- The run ---------------------------------------------------------------------
    /// The run has ended, lost or won.
    bool gameOver = false;
    /// Points of the run.
    double score = 0;
    /// s left in TimeAttack mode.
    double timeLeft = 100;
    /// Near misses in the current chain.
    int combo = 0;
    /// The longest chain of the run.
    int maxCombo = 0;
    /// km/h, copied from the controller every measuring frame.
    double speed = 0;
    /// km
    double distance = 0;
    /// s of the current stretch at overspeed, and of the whole run.
    double highSpeedCurrent = 0;
    double highSpeedTotal = 0;
    /// s of the current stretch in the opposite lanes, and of the whole run.
    double oppositeDirectionCurrent = 0;
    double oppositeDirectionTotal = 0;
    /// Car position at the previous measuring frame, m.
    engine::Vec3 previousPosition;
    /// Root name of the traffic car beside the car on each side; empty for none.
    std::string currentTrafficCarNameLeft;
    std::string currentTrafficCarNameRight;
    /// Near misses and overtakes of the run.
    int nearMisses = 0;
    /// Money the run has paid into "Currency" so far (near misses, overtakes and stunts),
    /// and the part of it that near misses and overtakes paid; the results panels show both.
    int moneyBanked = 0;
    int nearMissMoney = 0;
    /// s since the last near miss.
    double comboTime = 0;
    /// The bomb is armed (Bomb mode).
    bool bombTriggered = false;
    /// 0..100 (Bomb mode).
    double bombHealth = 100;
    /// The rescue truck the car was loaded into.
    engine::Ref<engine::SceneObject> rescueTruck;

    // ---- Class-wide ------------------------------------------------------------------------
    /// Raised when the handler of a car tagged "Player" is enabled.
    static inline engine::Event<PlayerHandler*> playerSpawned;
    /// Every near miss, overtake and stunt, with the money paid and the side of the popup.
    static inline engine::Event<PlayerHandler*, int, Side> nearMiss;
    /// First step of a lost run's end.
    static inline engine::Event<PlayerHandler*> playerDied;
    /// First step of a won run's end.
    static inline engine::Event<PlayerHandler*> missionCompleted;
    /// Rewarded near misses and paid stunts since the run started or the last crash; a
    /// hundred of either earns an achievement.
    static inline engine::ClassField<int> nearMissesForAchievements{0};
    static inline engine::ClassField<int> stuntsForAchievements{0};
    /// A crash into traffic has stopped this run (the revive was offered).
    static inline engine::ClassField<bool> crashedOnce{false};
    /// Stunts counted towards the finish where a level asks for them.
    static inline engine::ClassField<int> stuntCount{0};
    /// The car is crashed and the game frozen behind the revive offer.
    static inline engine::ClassField<bool> carCrashed{false};
    /// The sentence the results panel shows; set before the run is ended.
    static inline engine::ClassField<std::string> reasonOfGameOver{""};

    // ---- Constants ---------------------------------------------------------------------------
    /// Points per km/h per second.
    static constexpr double kScoreRate = 0.05;
    /// s without a near miss that end a chain.
    static constexpr double kComboTimeout = 2.0;
    /// km/h, the bomb arms above it and loses health at or below it.
    static constexpr double kBombSpeed = 80.0;

    // ---- Read-only properties ------------------------------------------------------------
    /// The flow controller's start flag: false while the car waits at the start.
    bool gameStarted() const;
    /// km/h: score accrues at or above it; a near miss needs more.
    int minimumSpeedForGainScore() const;
    /// km/h: overspeed at or above it; the opposite lanes count from half of it.
    int minimumSpeedForHighSpeed() const;
    /// The kit's settings, or their defaults when the record is missing.
    const kit::HighwaySettings& settings() const { return *kit_; }
    /// Adds to the saved money at once, stopping at the integer's limits.
    static void addCurrency(int amount);

    // ---- Operations ----------------------------------------------------------------------
    /// Ends the run as lost. Put the reason into reasonOfGameOver first.
    void loseRun();
    /// Ends the run as won, writes the level's achievement and unlock keys and freezes the
    /// game a second later.
    void completeMission();
    /// Hands the car back from the rescue truck and sends the truck ahead (scheduled).
    void leaveTruck();
    /// Hides the health bar's popup (scheduled).
    void hideHealthPopup();
    /// Puts a car that is too slow, off the road sideways or up in the air back on the road.
    void recoverToRoad();
    /// Freezes the game after a won run (scheduled).
    void freezeGame();
    /// The revive offer was declined, or had no video: the run ends as lost with
    /// "Your Car is Crashed" and the cracked screen, and the offer closes.
    void declineRevive();

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onContactEnter(const engine::Contact& contact) override;

private:
    void measure(double dt);
    void updateBomb(double dt);
    void watchHealth();
    void pushHudOffScreen();
    static void hideObject(const char* name);

    /// The kit's settings, or their defaults when the record is missing.
    const kit::HighwaySettings* kit_ = nullptr;
    MissionRules missionRules_{*this};
    PassDetector passDetector_{*this};
};

}  // namespace levelplay
