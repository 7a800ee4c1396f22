#pragma once
// The main menu's controller: it writes a new player's defaults, starts the menu music,
// switches the panel chain (main menu, level list, level description, garage, pre-race
// settings) and the side panels (credits, settings), shows the money and the best scores,
// serves the store link, sharing and quitting, and finally loads the chosen level behind
// the loading overlay. The garage (Garage) and the level list (LevelCatalogue) sit beside it.

#include <array>
#include <cstdint>
#include <optional>

#include "menus/OlderPanelSet.h"
#include "menus/PanelChain.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace menus {
class MainMenu : public engine::Component {
public:
    PanelChain chain;
    OlderPanelSet olderPanels;
    /// The loading overlay; its child 2 carries the progress image.
    engine::Ref<engine::SceneObject> loadingScreen;
    /// Renders the scenery behind the level list, shown with canvasLevels.
    engine::Ref<engine::SceneObject> camera1;
    engine::Ref<engine::SceneObject> canvasLevels;
    engine::Ref<engine::SceneObject> creditsPanel;
    engine::Ref<engine::SceneObject> settingsPanel;
    /// Two panels swapped by backToMain.
    engine::Ref<engine::SceneObject> topPanel;
    engine::Ref<engine::SceneObject> controlsPanel;
    /// The money label.
    engine::Ref<engine::Text> currency;
    /// Best-score labels of the four modes.
    std::array<engine::Ref<engine::Text>, 4> bestScores;
    /// The short notice after sharing (the link went to the clipboard).
    engine::Ref<engine::SceneObject> shareNotice;

    /// The menu music, made when the menu starts.
    engine::Ref<engine::AudioSource> mainMenuSoundtrack;

    /// Seconds of real time the share notice stays up.
    static constexpr double kNoticeSeconds = 2.5;

    // Panel transitions bound to the buttons.
    void selectCarMainMenu();
    void nextFromCarSelection();
    void nextFromSettings();
    void onCredits();
    void onSettingsMM();
    void smallCross();
    void backToMain();
    /// Polls the loading overlay every second; loads the chosen level once it is full.
    void waitThreeSec();
    /// Starts `level` from `seed` (a challenge's) behind the loading overlay, as the
    /// pre-race settings' play button starts the chosen level.
    void startChallenge(int level, uint64_t seed);
    /// Fills the four best-score labels.
    void showBestScores();
    void quitGame();
    /// "More" or "Rateus" open the store page; "Share" shares the store link.
    void moreRateShare(const engine::MessageArg& what);
    /// Stores a game mode ("SelectedModeIndex") and opens the scene selection.
    void selectMode(const engine::MessageArg& mode);
    // The older panel set. A panel is named by its object's name.
    void enableMenu(const engine::MessageArg& panelName);
    void nextToLevels();
    void goLevelsToSelectScenes();
    /// Selects the car on show, as the garage's select button; the level is not used.
    void selectScene(const engine::MessageArg& level);
    void impCall();
    /// Hides the menu's object of that name when it is the "Top Bar".
    void myCode(const engine::MessageArg& objectName);
    void achievementsClicked();
    void leaderBoardClicked();

    /// The level load once started; nullptr before.
    const engine::SceneLoad* levelLoad() const { return async_; }

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<MainMenu>& t);
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    engine::Sequence hideNoticeLater();
    const engine::SceneLoad* async_ = nullptr;
    std::optional<uint64_t> challengeSeed_;  // the seed the next load starts from, when a challenge's
    int shownMoney_ = -1;
    bool moneyShown_ = false;
};

}  // namespace menus
