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

class KX_PlayerHandler;
class VMX_CarControllerV3;

class KX_GamePlayHandler : public engine::Component {
public:
    enum class Mode { OneWay, TwoWay, TimeAttack, Bomb };
    enum class DayOrNight { Day, Night, Rainy, Snowy };

    // ---- Set by the scene --------------------------------------------------------------
    /// Lighting of the level.
    DayOrNight dayOrNight = DayOrNight::Day;
    /// Game mode; replaced at creation by the mode of the level's number.
    Mode mode = Mode::OneWay;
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
    /// The car is released and the run is measured.
    bool gameStarted = false;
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
    static KX_GamePlayHandler* Instance();
    /// The mode index of a level: 2 (TimeAttack) for 1, 3 and 9, 1 (TwoWay) for 12, else 0.
    static int ModeIndexOfLevel(int level);
    /// Build indices 1 to 12 are the levels; 0 is the main menu.
    static bool IsLevel(int buildIndex) { return buildIndex >= 1 && buildIndex <= 12; }

    // ---- Button operations -------------------------------------------------------------
    /// Toggles pause: hides or shows the HUD's first children and raises OnPaused or OnResumed.
    void Paused();
    /// Loads the main menu, which then opens its level list.
    void MainMenu();
    /// Shows the loading screen and loads the next level once it is full.
    void NextMission();
    /// Shows the loading screen and loads this level again once it is full.
    void RestartGame();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<KX_GamePlayHandler>& t);
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void SpawnPlayer();
    engine::Sequence StartHold(engine::Ref<VMX_CarControllerV3> car);
    engine::Sequence GameOverSequence(engine::Ref<KX_PlayerHandler> handler);
    engine::Sequence LoadWhenScreenIsFull(int buildIndex);
    void OnPlayerSpawned(KX_PlayerHandler* handler);
    void OnPlayerDied(KX_PlayerHandler* handler);
    void OnSceneLoaded(int buildIndex);
    void ShowLoadingScreen();
    void SetHudChildrenActive(bool active);
    static void HideBanners();

    static inline engine::ClassField<engine::Ref<KX_GamePlayHandler>> _instance{};
    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId diedSubscription_ = 0;
    engine::SubscriptionId loadedSubscription_ = 0;
};

template <>
struct engine::EnumNames<KX_GamePlayHandler::Mode> {
    static constexpr std::array names{"OneWay", "TwoWay", "TimeAttack", "Bomb"};
};
template <>
struct engine::EnumNames<KX_GamePlayHandler::DayOrNight> {
    static constexpr std::array names{"Day", "Night", "Rainy", "Snowy"};
};
