#pragma once
// The player car's game state. Next to the vehicle controller on every player-car template:
// while a level runs it measures speed, distance, score, overspeed and opposite-lane time,
// counts down the time limit, pays near misses of traffic cars, puts a car that stopped or
// left the road back on it, and ends the run. Its class-wide events tell the flow
// controller, the results panels, the HUD and the cameras.
//
// Speeds km/h (the controller's), distance km, positions m, times game seconds, money as
// the saved game's 32-bit integer. The work is split by concern: life cycle, measuring and
// the end of a run here; near misses and road recovery in KX_PlayerHandler_Checks.cpp.

#include <string>

#include "levelplay/KX_DynamicScoreDisplayer.h"
#include "platform/engine.h"
#include "platform/physics.h"

class KX_RoadPooling;
class KX_TarvossProperties;
class VMX_CarControllerV3;

class KX_PlayerHandler : public engine::Component {
public:
    using Side = KX_DynamicScoreDisplayer::Side;

    // ---- Wiring, found at creation ----------------------------------------------------
    /// The car's controller, on this object or a parent.
    engine::Ref<VMX_CarControllerV3> carController;
    /// The scene's road pool; road recovery runs only where there is one.
    engine::Ref<KX_RoadPooling> roadPooling;
    engine::Ref<engine::PhysicsBody> rigid;
    /// The HUD's health bar ("HealthSlider").
    engine::Ref<engine::SceneObject> HealthSlider;

    // ---- The run ---------------------------------------------------------------------
    /// The run has ended, lost or won.
    bool gameOver = false;
    double score = 0;
    /// s left in TimeAttack mode.
    double timeLeft = 100;
    /// Near misses in the current chain.
    int combo = 0;
    int maxCombo = 0;
    /// km/h, copied from the controller every measuring frame.
    double speed = 0;
    /// km
    double distance = 0;
    /// s of the current stretch at overspeed, and of the whole run.
    double highSpeedCurrent = 0;
    double highSpeedTotal = 0;
    /// s of the current stretch in the opposite lanes, and of the whole run.
    double opposideDirectionCurrent = 0;
    double opposideDirectionTotal = 0;
    /// Car position at the previous measuring frame, m.
    engine::Vec3 previousPosition;
    /// Root name of the traffic car beside the car on each side; empty for none.
    std::string currentTrafficCarNameLeft;
    std::string currentTrafficCarNameRight;
    int nearMisses = 0;
    /// s since the last near miss.
    double comboTime = 0;
    /// The bomb is armed (Bomb mode).
    bool bombTriggered = false;
    /// 0..100 (Bomb mode).
    double bombHealth = 100;
    /// The rescue truck the car was loaded into.
    engine::Ref<engine::SceneObject> RoughTruck;

    // ---- Class-wide ------------------------------------------------------------------------
    /// Raised when the handler of a car tagged "Player" is enabled.
    static inline engine::Event<KX_PlayerHandler*> OnPlayerSpawned;
    /// Every near miss, with the reward paid (0, 100 or 200) and the side of the traffic car.
    static inline engine::Event<KX_PlayerHandler*, int, Side> OnNearMiss;
    /// First step of a lost run's end.
    static inline engine::Event<KX_PlayerHandler*> OnPlayerDied;
    /// First step of a won run's end.
    static inline engine::Event<KX_PlayerHandler*> OnPlayerMissionCompleted;
    /// Rewarded near misses of the run.
    static inline engine::ClassField<int> nearpassforachivements{0};
    static inline engine::ClassField<int> stuntsforachievements{0};
    static inline engine::ClassField<bool> crashOneTime{false};
    static inline engine::ClassField<int> stuntcounter{0};
    static inline engine::ClassField<bool> CarCrash{false};
    /// The sentence the results panel shows; set before the run is ended.
    static inline engine::ClassField<std::string> ReasonOfGameOver{""};

    // ---- Constants ---------------------------------------------------------------------------
    /// Points per km/h per second.
    static constexpr double kScoreRate = 0.05;
    /// s without a near miss that end a chain.
    static constexpr double kComboTimeout = 2.0;
    /// m, side rays of the near-miss test.
    static constexpr double kSideRay = 1.0;
    /// m, the ray that flashes the traffic car ahead.
    static constexpr double kForwardRay = 20.0;
    /// km/h, the bomb arms above it and loses health at or below it.
    static constexpr double kBombSpeed = 80.0;

    // ---- Read-only properties ------------------------------------------------------------
    /// The flow controller's start flag: false while the car waits at the start.
    bool gameStarted() const;
    /// km/h: score accrues at or above it; a near miss needs more.
    int minimumSpeedForGainScore() const;
    /// km/h: overspeed at or above it; the opposite lanes count from half of it.
    int minimumSpeedForHighSpeed() const;
    /// The near-miss reward of a level: 100 in level 1; 200 in 5, 6, 9, 10 and 12; else 0.
    static int NearMissReward(int level);
    /// s of a level's time limit: 211 in level 1, 360 in 3, 480 in 9; 0 for none.
    static double TimeLimit(int level);

    // ---- Operations ----------------------------------------------------------------------
    /// Ends the run as lost. Put the reason into ReasonOfGameOver first.
    void OnGameOver();
    /// Ends the run as won and freezes the game a second later. The level's unlock and
    /// achievement keys are written by the mission rules of the level.
    void OnMissionComplete();
    /// The near-miss step of a physics step: side rays, reward, and flashing the car ahead.
    void CheckNearMiss();
    /// Puts a car that is too slow, off the road sideways or up in the air back on the road.
    void CheckStatus();
    /// Freezes the game after a won run (scheduled).
    void ZeroScale();

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void Measure(double dt);
    void UpdateBomb(double dt);
    void WatchHealth();
    /// A side ray's pass: remembers the car beside, or completes a near miss once it is gone.
    void CheckSide(engine::Vec3 origin, engine::Vec3 direction, std::string& carBeside, Side side);
    void NearMiss(Side side);
    engine::Vec3 RayOrigin() const;
    void PushHudOffScreen();
    static void HideObject(const char* name);

    /// The kit's settings, or their defaults when the record is missing.
    const KX_TarvossProperties* kit_ = nullptr;
    /// "Achievements_5" was written in this run.
    bool nearMissAchievementWritten_ = false;
};
