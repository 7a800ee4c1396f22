/*
 * Answers the menu buttons by switching panels, and carries the player from the chosen level to
 * the running scene. The level travels in the stored "lvldesc" number and a challenge's seed in
 * challengeSeed_; nextFromSettings raises the loading overlay and starts the waitThreeSec poll,
 * which reads both once the overlay is full and starts the load. onFrame derives the scenery
 * camera, the level canvas and the money label from the current panels and stored values, so the
 * button handlers need not update them.
 */
#include "menus/MainMenu.h"

#include <string>

#include "kit/HighwaySettings.h"
#include "kit/MainMenuEntry.h"
#include "menus/Garage.h"
#include "menus/LevelCatalogue.h"
#include "menus/MenuAds.h"
#include "platform/host.h"
#include "platform/prefs.h"
#include "shell/ChallengeCode.h"
#include "shell/GameServicesClient.h"
#include "shell/FirstRunDefaults.h"
#include "shell/SoundSetting.h"
#include "shell/Soundtrack.h"

namespace menus {
using namespace engine;

namespace {
// Same order as the bestScores labels, which are matched by position: slot 2 is the label bound as
// "bestScoreTimeLeft" and shows "bestScoreTimeAttack".
constexpr const char* kBestScoreKeys[] = {"bestScoreOneWay", "bestScoreTwoWay", "bestScoreTimeAttack", "bestScoreBomb"};
constexpr double kPollSeconds = 1.0;

// Compares the object's own flag first, so the calls made each frame touch the object only on a
// change. An unset reference is ignored.
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get(); p && p->activeSelf() != active) p->setActive(active);
}
// Looks at the whole hierarchy, unlike setActive: a panel that is switched on under a hidden
// parent counts as not active.
bool isActive(const Ref<SceneObject>& o) {
    SceneObject* p = o.get();
    return p && p->activeInHierarchy();
}
}  // namespace

void MainMenu::describe(Fields& f) {
    chain.describe(f);
    olderPanels.describe(f);
    f("LoadingScreenNew", loadingScreen);
    f("Camera1", camera1);
    f("CanvasLevels", canvasLevels);
    f("CreditsPanel", creditsPanel);
    f("SettingsMMPanel", settingsPanel);
    f("top_Panel", topPanel);
    f("controls_m_Panel", controlsPanel);
    f("currency", currency);
    f("bestScoreOneWay", bestScores[0]);
    f("bestScoreTwoWay", bestScores[1]);
    f("bestScoreTimeLeft", bestScores[2]);
    f("bestScoreBomb", bestScores[3]);
    f("shareNotice", shareNotice);
}

// Some message names differ from the method names, as "_NextFormSettings" does. They are the names
// the senders use, so renaming a method must leave them as they are.
void MainMenu::messages(MessageTable<MainMenu>& t) {
    t.on<&MainMenu::selectCarMainMenu>("_SelectCarMainMenu");
    t.on<&MainMenu::nextFromCarSelection>("_NextFormCarSelection");
    t.on<&MainMenu::nextFromSettings>("_NextFormSettings");
    t.on<&MainMenu::onCredits>("_OnCredits");
    t.on<&MainMenu::onSettingsMM>("_OnSettingsMM");
    t.on<&MainMenu::smallCross>("smallCross");
    t.on<&MainMenu::backToMain>("Back_To_Main");
    t.on<&MainMenu::waitThreeSec>("wait_three_sec");
    t.on<&MainMenu::showBestScores>("BestScores");
    t.on<&MainMenu::quitGame>("QuitGame");
    t.onWithArg<&MainMenu::moreRateShare>("MoreRateShare");
    t.onWithArg<&MainMenu::selectMode>("SelectMode");
    t.onWithArg<&MainMenu::enableMenu>("EnableMenu");
    t.on<&MainMenu::nextToLevels>("NextToLevels");
    t.on<&MainMenu::goLevelsToSelectScenes>("GoLevelsToSelectScenes");
    t.onWithArg<&MainMenu::selectScene>("SelectScene");
    t.on<&MainMenu::impCall>("ImpCall");
    t.onWithArg<&MainMenu::myCode>("MyCode");
    t.on<&MainMenu::achievementsClicked>("_AchievementsClicked");
    t.on<&MainMenu::leaderBoardClicked>("_LeaderBoardClicked");
}

void MainMenu::onCreate() {
    shell::writeFirstRunDefaults();
    Time::setTimeScale(1);
    if (const kit::HighwaySettings* kit = kit::HighwaySettings::instance())
        mainMenuSoundtrack = shell::Soundtrack::start(object(), "Main Menu Soundtrack", kit->mainMenuClips, 1.0);
    // The music ignores the listener's pause; a player who muted the game hears it no more
    // from the first frame than after the first loading, which applies the setting too.
    if (!shell::SoundSetting::isOn()) shell::SoundSetting::applyToListenerAndCamera();
    showBestScores();
}

void MainMenu::onFirstFrame() {
    // The back key's start-up (main menu shown) ran when the scene was made, so a return
    // from a level opens the level list over it.
    if (kit::MainMenuEntry::panelSelection.get() == 1) {
        chain.showOnly(PanelChain::Levels);
        // The request is used up here; left at 1, it would open the level list again the next time
        // the menu starts.
        kit::MainMenuEntry::panelSelection = 0;
    }
    menu_ads::hideBanner();
    menu_ads::hideMediumBanner();
    menu_ads::requestInterstitial();
}

void MainMenu::onFrame() {
    Time::setTimeScale(1);
    // The scenery camera draws only behind the level list.
    bool scenery = false;
    // The overlay has to be tested as well as the settings panel, because nextFromSettings opens
    // the level list underneath it. Without that test the scenery would be drawn during loading.
    if (chain.isActive(PanelChain::Settings) || isActive(loadingScreen)) setActive(camera1, false);
    else {
        scenery = chain.isActive(PanelChain::Levels);
        setActive(camera1, scenery);
    }
    setActive(canvasLevels, scenery);
    if (Text* label = currency.get()) {
        const int money = Prefs::getInt("Currency");
        // The text is rebuilt only when the amount changes. moneyShown_ forces the first write,
        // even for an amount equal to the initial shownMoney_ of -1.
        if (!moneyShown_ || money != shownMoney_) {
            label->text = std::to_string(money);
            shownMoney_ = money;
            moneyShown_ = true;
        }
    }
}

// ---- Panel chain -----------------------------------------------------------------------

void MainMenu::selectCarMainMenu() {
    chain.showOnly(PanelChain::Levels);
    menu_ads::showInterstitial();
}

void MainMenu::nextFromCarSelection() {
    chain.showOnly(PanelChain::Settings);
    menu_ads::requestBanner();
}

void MainMenu::nextFromSettings() {
    setActive(loadingScreen, true);
    chain.showOnly(PanelChain::Levels);
    // The first look at the overlay comes a second later, and waitThreeSec then renews the call
    // itself until the progress image is full.
    invoke(&MainMenu::waitThreeSec, kPollSeconds);
    menu_ads::hideBanner();
}

void MainMenu::startChallenge(int level, uint64_t seed) {
    // Both values must be in place before nextFromSettings, since waitThreeSec picks them up
    // later. Whether the level can be played is decided there too, not here.
    Prefs::setInt("lvldesc", level);
    challengeSeed_ = seed;
    nextFromSettings();
}

void MainMenu::waitThreeSec() {
    SceneObject* overlay = loadingScreen.get();
    // The progress image sits on the third child, hence at least three children are needed before
    // child(2) is asked for.
    Image* progress = overlay && overlay->childCount() > 2 ? overlay->child(2)->getComponent<Image>() : nullptr;
    // Full means exactly 1; at 0.99 the check is put off by another second. A missing overlay,
    // child or image counts as not yet full.
    if (!progress || progress->fillAmount() != 1.0f) {
        invoke(&MainMenu::waitThreeSec, kPollSeconds);
        return;
    }
    const int level = Prefs::getInt("lvldesc");
    // Never a scene this build lacks, nor a level still locked: the overlay goes and the
    // player is back at the level list.
    if (!LevelCatalogue::isPlayable(level)) {
        // A refused challenge gives up its seed, or the next level started from the settings would
        // run with it.
        challengeSeed_.reset();
        logLine("KX_MainMenuHandler: level ", level, " cannot be started (",
                LevelCatalogue::isBuilt(level) ? "locked" : "not in this build", ")");
        setActive(loadingScreen, false);
        return;
    }
    // The run starts from a seed of its own, so its results panel has a challenge code and
    // the code drives the same traffic again.
    const uint64_t seed = challengeSeed_ ? *challengeSeed_ : shell::Challenge::freshSeed();
    // The seed serves one load only, and it has been copied out just above.
    challengeSeed_.reset();
    // Keeps just the address of the load, for levelLoad to hand out; this class does not own it.
    async_ = &Scenes::loadInBackground(level, seed);
}

void MainMenu::onCredits() {
    setActive(creditsPanel, true);
    chain.setActive(PanelChain::Main, false);
    menu_ads::showInterstitial();
}

void MainMenu::onSettingsMM() {
    setActive(settingsPanel, true);
    chain.setActive(PanelChain::Main, false);
    menu_ads::showInterstitial();
}

// One handler closes either side panel: setActive does nothing for the one that is already hidden.
void MainMenu::smallCross() {
    chain.setActive(PanelChain::Main, true);
    setActive(creditsPanel, false);
    setActive(settingsPanel, false);
}

void MainMenu::backToMain() {
    // The else matters: with two separate tests, the second would see the panel just opened and
    // swap straight back. When neither panel is visible nothing happens.
    if (isActive(topPanel)) {
        setActive(topPanel, false);
        setActive(controlsPanel, true);
    } else if (isActive(controlsPanel)) {
        setActive(controlsPanel, false);
        setActive(topPanel, true);
    }
}

// ---- Labels, links and the rest ------------------------------------------------------------

void MainMenu::showBestScores() {
    for (size_t i = 0; i < bestScores.size(); ++i)
        if (Text* label = bestScores[i].get()) label->text = "BEST SCORE\n" + std::to_string(Prefs::getInt(kBestScoreKeys[i]));
}

void MainMenu::quitGame() { Host::quit(); }

void MainMenu::moreRateShare(const MessageArg& what) {
    // A message without an argument becomes an empty string, which matches none of the choices, so
    // nothing happens.
    const std::string& choice = what.empty() ? std::string() : what.text();
    if (choice == "More" || choice == "Rateus") {
        Host::openUrl(Host::storeLink());
    } else if (choice == "Share") {
        // The notice appears only when sharing reports success.
        if (!Host::shareText(Host::shareSubject(), Host::shareTextSetting())) return;
        if (SceneObject* notice = shareNotice.get()) {
            notice->setActive(true);
            // Drops a hide still pending from an earlier share. With shares at 0 and 2 seconds,
            // the notice goes at 4.5 instead of being cut off at 2.5. A further sequence added to
            // this component would be stopped here as well.
            stopAllSequences();
            startSequence(hideNoticeLater());
        }
    }
}

Sequence MainMenu::hideNoticeLater() {
    co_await WaitRealSeconds{kNoticeSeconds};
    setActive(shareNotice, false);
}

void MainMenu::selectMode(const MessageArg& mode) {
    const int index = static_cast<int>(mode.number());
    logLine("_modeIndex ", index);
    Prefs::setInt("SelectedModeIndex", index);
    olderPanels.enable(OlderPanelSet::SceneSelection);
}

// ---- The older panel set -------------------------------------------------------------------

void MainMenu::enableMenu(const MessageArg& panelName) {
    const std::string name = panelName.empty() ? std::string() : panelName.text();
    const OlderPanelSet::Panel panel = olderPanels.named(name);
    // Count stands for "no such panel"; an unknown name is logged and leaves the panels as they
    // were.
    if (panel == OlderPanelSet::Count) {
        logLine("KX_MainMenuHandler: EnableMenu: \"", name, "\" is none of the menu's older panels");
        return;
    }
    olderPanels.enable(panel);
}

void MainMenu::nextToLevels() { olderPanels.showOnly(OlderPanelSet::OptionsPP); }
void MainMenu::goLevelsToSelectScenes() { olderPanels.showOnly(OlderPanelSet::SceneSelection); }
void MainMenu::impCall() { olderPanels.impCall(); }

void MainMenu::selectScene(const MessageArg&) {
    // The garage is looked for on this same object; without one the message has no effect.
    if (Garage* garage = getComponent<Garage>()) garage->selectCar();
}

void MainMenu::myCode(const MessageArg& objectName) {
    if (objectName.empty() || objectName.text() != "Top Bar") return;
    if (SceneObject* bar = object().findChild(objectName.text())) bar->setActive(false);
}

// The game-services screens open as they are, without reporting the flags first.
void MainMenu::achievementsClicked() { shell::GameServicesClient::showAchievementsUI(); }
void MainMenu::leaderBoardClicked() { shell::GameServicesClient::showLeaderboardsUI(); }

}  // namespace menus
