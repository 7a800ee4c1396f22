#pragma once
// The level flow controller, one per level scene. It fixes the level's game mode, plays the
// level's music, spawns the chosen car at the start point, holds it for the start, pauses
// and resumes, stores the best score and the play counter after a lost run, and leaves the
// level for the main menu, the next level or a restart behind the loading screen.
//
// Times are game seconds unless said otherwise; speeds of the car's body m/s.

#include <array>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "kit/RunState.h"

namespace vehicle {
class CarController;
}

namespace levelplay {
class PlayerHandler;

class LevelFlow : public engine::Component {
public:
    using Mode = kit::RunState::Mode;

    // ---- Set by the scene --------------------------------------------------------------
    /// The HUD canvas.
    engine::Ref<engine::Canvas> gameplayCanvas;
    /// Container of the loading overlay.
    engine::Ref<engine::SceneObject> CanvasForLoadings;
    /// The loading screen; its child 2 carries the progress image.
    engine::Ref<engine::SceneObject> LoadingScreenNew;
    /// Start point of the player car.
    engine::Ref<engine::SceneObject> spawnLocation;
    /// Start speed setting: the car rolls out at minimumSpeed / 1.75 m/s.
    double minimumSpeed = 20;

    // ---- State ---------------------------------------------------------------------------
    /// The spawned player car.
    engine::Ref<engine::SceneObject> player;
    /// Index of the chosen car in the car catalogue ("SelectedPlayerCarIndex").
    int selectedCarIndex = 0;
    /// Mode index of this level ("SelectedModeIndex").
    int selectedModeIndex = 0;
    bool paused = false;
    /// Finished runs ("TotalPlayedCount").
    int totalPlayedCount = 0;
    /// The level's music, made at creation when the kit has gameplay clips.
    engine::Ref<engine::AudioSource> gameplaySoundtrack;

    /// Raised when the game pauses and when a lost run ends; the pause menu freezes time.
    static inline engine::Event<> OnPaused;
    /// Raised when the game resumes.
    static inline engine::Event<> OnResumed;

    /// Start hold, s of game time.
    static constexpr double kStartHold = 4.0;
    /// Delay between a lost run and the results, s of real time.
    static constexpr double kGameOverDelay = 1.0;
    /// HUD children that a pause hides (the first ones).
    static constexpr int kPausedHudChildren = 12;

    /// The scene's flow controller, searched once and cached; nullptr when the scene has none.
    static LevelFlow* Instance();

    // ---- Button operations -------------------------------------------------------------
    /// Toggles pause: hides or shows the HUD's first children and raises OnPaused or OnResumed.
    void Paused();
    /// Loads the main menu, which then opens its level list.
    void MainMenu();
    /// Shows the loading screen and loads the next level once it is full.
    void NextMission();
    /// Shows the loading screen and loads this level again once it is full.
    void RestartGame();

    /// The run state beside this controller: mode, lighting and the released car. Made at
    /// creation when the scene gives none.
    kit::RunState& run() const { return *run_; }

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<LevelFlow>& t);
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void SpawnPlayer();
    engine::Sequence StartHold(engine::Ref<vehicle::CarController> car);
    engine::Sequence GameOverSequence(engine::Ref<PlayerHandler> handler);
    engine::Sequence LoadWhenScreenIsFull(int buildIndex);
    void OnPlayerSpawned(PlayerHandler* handler);
    void OnPlayerDied(PlayerHandler* handler);
    void OnSceneLoaded(int buildIndex);
    void ShowLoadingScreen();
    void SetHudChildrenActive(bool active);
    static void HideBanners();

    static inline engine::ClassField<engine::Ref<LevelFlow>> _instance{};
    engine::Ref<kit::RunState> run_;
    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId diedSubscription_ = 0;
    engine::SubscriptionId loadedSubscription_ = 0;
};

}  // namespace levelplay
