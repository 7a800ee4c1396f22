#pragma once
// The level flow controller, one per level scene. It fixes the level's game mode, plays the
// level's music, spawns the chosen car at the start point, holds it for the start, pauses
// and resumes, stores the best score and the play counter after a lost run, and leaves the
// level for the main menu, the next level or a restart behind the loading screen.
//
// Times are game seconds unless said otherwise; speeds of the car's body m/s.

#include <array>
#include <string>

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
    engine::Ref<engine::SceneObject> canvasForLoadings;
    /// The loading screen; its child 2 carries the progress image.
    engine::Ref<engine::SceneObject> loadingScreen;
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
    static inline engine::Event<> gamePaused;
    /// Raised when the game resumes.
    static inline engine::Event<> gameResumed;

    /// Start hold, s of game time.
    static constexpr double kStartHold = 4.0;
    /// s of the hold's end counted down on "StartCountdown", and how long "GO!" stays.
    static constexpr int kCountdown = 3;
    static constexpr double kGoShown = 1.0;

    /// Delay between a lost run and the results, s of real time.
    static constexpr double kGameOverDelay = 1.0;
    /// HUD children that a pause hides (the first ones).
    static constexpr int kPausedHudChildren = 12;

    /// The scene's flow controller, searched once and cached; nullptr when the scene has none.
    static LevelFlow* instance();

    // ---- Button operations -------------------------------------------------------------
    /// Toggles pause: hides or shows the HUD's first children and raises gamePaused or gameResumed.
    void togglePause();
    /// Loads the main menu, which then opens its level list.
    void openMainMenu();
    /// Shows the loading screen and loads the next level once it is full.
    void nextMission();
    /// Shows the loading screen and loads this level again once it is full.
    void restartGame();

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
    void spawnPlayer();
    /// Ends the game with `why` in the log and the run state: the level cannot go on.
    void stopForFault(const std::string& why);
    engine::Sequence startHold(engine::Ref<vehicle::CarController> car);
    engine::Sequence gameOverSequence(engine::Ref<PlayerHandler> handler);
    engine::Sequence loadWhenScreenIsFull(int buildIndex);
    void onPlayerSpawned(PlayerHandler* handler);
    void onPlayerDied(PlayerHandler* handler);
    void onSceneLoaded(int buildIndex);
    void showLoadingScreen();
    void setHudChildrenActive(bool active);
    static void hideBanners();

    static inline engine::ClassField<engine::Ref<LevelFlow>> instance_{};
    engine::Ref<kit::RunState> run_;
    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId diedSubscription_ = 0;
    engine::SubscriptionId loadedSubscription_ = 0;
};

}  // namespace levelplay
