// The main menu's panel chain as one table: every operation that switches panels, from the
// menu controller, the level catalogue and the back key, starting from the panels it is
// meant for, and the panels that are up afterwards.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menus/MenuFixture.h"
#include "kit/MainMenuEntry.h"
#include "menus/PanelChain.h"
#include "platform/audio.h"
#include "platform/crash.h"
#include "platform/host.h"
#include "platform/log.h"

namespace menus {
using namespace engine;

namespace {

// These tests open the main menu, bring it to a known starting point, trigger one step and compare
// the names of the panels then up, joined by spaces in one string. Steps come in two ways: direct
// calls on the menu controller, catalogue and back key, or scripted clicks and keys that go
// through the running engine. Where a setting or score must be seen by the opening menu, it is
// stored before the menu scene is loaded. Statics changed on the way, such as the crash test
// hooks, outlive a scene and are put back by the test that changed them.
struct Case {
    const char* what;
    const char* from;  // the chain panel up before ("" for none), plus the side panel if any
    const char* side;
    std::function<void()> operation;
    const char* expected;
};

// Clears just the chain's own panels before showing the wanted ones. Side panels and the loading
// overlay are not part of the chain, so the caller has to hide them between cases. An empty name
// is recognised by its first character being the terminator, and nothing is shown for it.
void showFrom(const Case& c) {
    PanelChain& chain = MenuTest::menu().chain;
    for (int p = 0; p < PanelChain::Count; ++p) chain.setActive(static_cast<PanelChain::Panel>(p), false);
    if (*c.from) MenuTest::at(c.from)->setActive(true);
    if (*c.side) MenuTest::at(c.side)->setActive(true);
}

}  // namespace

// Adds nothing to its base. TEST_F takes the suite name from the fixture class, so this gives the
// tests a suite of their own.
class MenuPanels : public MenuTest {};

// The expected string names the complete set of panels up, so a panel left open by mistake fails a
// row just as a missing one does. For example, back over the settings side panel with Levels up
// must give "MainMenu Levels": the side panel closed, the main menu shown and the chain panel
// untouched.
TEST_F(MenuPanels, EveryTransitionShowsItsPanelsAndHidesTheRest) {
    openMenu();
    const Case cases[] = {
        {"play on the main menu", "MainMenu", "", [] { menu().selectCarMainMenu(); }, "Levels"},
        {"a level button", "Levels", "", [] { catalogue().showDialogueBox(3); }, "LevelsDescryption"},
        {"the description's back", "LevelsDescryption", "", [] { catalogue().missionCancel(); }, "Levels"},
        {"the description's play", "LevelsDescryption", "", [] { catalogue().missionPlay(); }, "CarSelection"},
        {"the recommended car", "LevelsDescryption", "", [] { catalogue().recommendedCar(); }, "CarSelection"},
        {"the garage's drive", "CarSelection", "", [] { menu().nextFromCarSelection(); }, "Settings"},
        {"start race", "Settings", "", [] { menu().nextFromSettings(); }, "Levels LoadingScreenNew"},
        {"credits", "MainMenu", "", [] { menu().onCredits(); }, "CreditsPanel"},
        {"settings", "MainMenu", "", [] { menu().onSettingsMM(); }, "SettingsMMPanel"},
        {"a side panel's close", "", "CreditsPanel", [] { menu().smallCross(); }, "MainMenu"},
        // The back key, row by row.
        {"back over a side panel and a chain panel", "Levels", "SettingsMMPanel", [] { back().onClick(); },
         "MainMenu Levels"},
        {"back on the exit question", "ExitPanel", "", [] { back().onClick(); }, "MainMenu"},
        {"back on the main menu", "MainMenu", "", [] { back().onClick(); }, "ExitPanel"},
        {"back in the garage", "CarSelection", "", [] { back().onClick(); }, "Levels"},
        {"back on the race settings", "Settings", "", [] { back().onClick(); }, "CarSelection"},
        {"back on the level list", "Levels", "", [] { back().onClick(); }, "MainMenu"},
        {"back on a description", "LevelsDescryption", "", [] { back().onClick(); }, "Levels"},
        {"back with nothing up", "", "", [] { back().onClick(); }, ""},
        {"no on the exit question", "ExitPanel", "", [] { back().no(); }, "MainMenu"},
    };
    // The loop runs no frame itself, so each row checks what its operation does at once. For the
    // race start that means the overlay is up and the load has not yet taken the menu away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The race start row leaves the overlay up, and its name would then appear in the result
        // of the rows after it.
        at("LoadingScreenNew")->setActive(false);
        showFrom(c);
        c.operation();
        EXPECT_EQ(panelsUp(), c.expected);
        // Rows that open credits or settings leave a side panel behind, which showFrom does not
        // hide.
        for (const char* side : {"CreditsPanel", "SettingsMMPanel"}) at(side)->setActive(false);
    }
}

TEST_F(MenuPanels, TheBackButtonShowsExitOnTheMainMenuBackElsewhereAndNothingOverTheExitQuestion) {
    openMenu();
    // The component is looked up once and read after each step, so the test relies on the button
    // keeping one Image whose sprite and enabled flag change.
    Image& image = *at("TopBar/BackButton")->getComponent<Image>();
    EXPECT_EQ(image.sprite, back().exitSprite);
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "ExitPanel");
    EXPECT_FALSE(image.enabled()) << "hidden while the exit question is up";
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "MainMenu");
    EXPECT_TRUE(image.enabled());
    EXPECT_EQ(image.sprite, back().exitSprite);
    ASSERT_TRUE(click("MainMenu/PlayButton"));
    EXPECT_EQ(image.sprite, back().backSprite);
    ASSERT_TRUE(click("TopBar/BackButton")) << "the on-screen button does what the key does";
    EXPECT_EQ(panelsUp(), "MainMenu");
}

// The last row repeats the level list with the loading overlay up and expects no scenery, so the
// overlay outweighs the panel.
TEST_F(MenuPanels, TheSceneryCameraDrawsBehindTheLevelListOnly) {
    openMenu();
    SceneObject* camera = menu().camera1.get();
    SceneObject* canvas = menu().canvasLevels.get();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(camera->getComponent<Camera>(), nullptr);
    struct Case {
        PanelChain::Panel panel;
        bool loading;
        bool scenery;
    };
    const Case cases[] = {
        {PanelChain::Main, false, false},         {PanelChain::Levels, false, true},
        {PanelChain::LevelsDescription, false, false}, {PanelChain::CarSelection, false, false},
        {PanelChain::Settings, false, false},     {PanelChain::Levels, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + (c.loading ? " loading" : ""));
        menu().chain.showOnly(c.panel);
        menu().loadingScreen->setActive(c.loading);
        // The camera and canvas are checked after a frame, not right after the switch, so they may
        // follow the panel state in the menu's per-frame work.
        engine.runFrame();
        EXPECT_EQ(camera->activeSelf(), c.scenery);
        EXPECT_EQ(canvas->activeSelf(), c.scenery);
    }
    // The last row leaves the overlay up.
    menu().loadingScreen->setActive(false);
}

TEST_F(MenuPanels, TheExitQuestionsCrashTestWritesReportsOnlyWithTheTestHooksOn) {
    openMenu();
    const std::filesystem::path crashes = prefs.folder() / "crashes";
    // A directory iterator throws on a folder that is not there, so a missing crash folder counts
    // as 0 reports before anything is written.
    auto reports = [&] {
        std::error_code ec;
        return std::filesystem::exists(crashes, ec)
                   ? std::distance(std::filesystem::directory_iterator(crashes), std::filesystem::directory_iterator{})
                   : 0;
    };
    // Both modifiers must be held while F12 is tapped, so they go down before it and up after it.
    // The closing frame lets the engine see the releases before the next step.
    auto chord = [&] {
        ScriptedInput::keyDown(Key::LeftControl);
        ScriptedInput::keyDown(Key::LeftShift);
        tap(Key::F12);
        ScriptedInput::keyUp(Key::LeftShift);
        ScriptedInput::keyUp(Key::LeftControl);
        engine.runFrame();
    };
    tap(Key::Escape);
    ASSERT_EQ(panelsUp(), "ExitPanel");
    // Capturing starts after the exit question is up, so a matching line can come only from the
    // chord.
    LogCapture log;
    chord();
    EXPECT_TRUE(log.contains("test hooks are off")) << "a player's game does nothing";
    EXPECT_EQ(reports(), 0);

    // The switch is static and would carry over into later tests. The checks from here to the
    // reset are EXPECTs, which go on after a failure, so the reset is still reached.
    CrashReporter::enableTestHooks(true);
    chord();
    EXPECT_EQ(reports(), 2) << "a test crash, then a test non-fatal error";
    EXPECT_EQ(panelsUp(), "ExitPanel") << "the game goes on";
    tap(Key::Escape);
    chord();
    // Reports stay in the folder, so the count is a running total: still 2 means this chord added
    // none.
    EXPECT_EQ(reports(), 2) << "only on the exit question";
    CrashReporter::enableTestHooks(false);
}

TEST_F(MenuPanels, BackWhileTheLevelLoadsShowsTheMainMenuAndTheLoadGoesAhead) {
    openMenu();
    menu().chain.showOnly(PanelChain::Settings);
    // This puts the level list up under the overlay, so the back key finds Levels as the current
    // panel and steps to the main menu.
    menu().nextFromSettings();
    engine.runFrame();
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "MainMenu LoadingScreenNew") << "the level list behind the overlay goes back";
    // Scene indices start at 0, so -1 can stand for "nothing loaded yet" and end the wait below on
    // the first event.
    int loaded = -1;
    const SubscriptionId id = Scenes::loaded().subscribe([&](int index) { loaded = index; });
    for (int i = 0; i < 60 * 5 && loaded < 0; ++i) engine.runFrame();
    // The handler writes to a local variable, so it must be gone before the test returns.
    Scenes::loaded().unsubscribe(id);
    EXPECT_EQ(loaded, 1) << "level 1, the chosen one";
}

TEST_F(MenuPanels, AReturnFromALevelOpensTheLevelList) {
    // Set before the menu opens, because the opening menu acts on it. The 0 checked below shows
    // the request is used up, so the next opening starts on the main menu.
    kit::MainMenuEntry::panelSelection = 1;
    openMenu();
    EXPECT_EQ(panelsUp(), "Levels");
    EXPECT_EQ(kit::MainMenuEntry::panelSelection.get(), 0);
}

TEST_F(MenuPanels, TheBestScoreLabelsShowTheStoredScoresOfTheFourModes) {
    Prefs::setInt("bestScoreOneWay", 221);
    Prefs::setInt("bestScoreTimeAttack", 40);
    Prefs::setInt("bestScoreBomb", 7);
    openMenu();
    // The second mode has no stored score, so its label shows the default 0. The other three
    // follow the stored values in mode order.
    const std::array<const char*, 4> expected = {"BEST SCORE\n221", "BEST SCORE\n0", "BEST SCORE\n40", "BEST SCORE\n7"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(menu().bestScores[i]->text, expected[i]) << i;
}

TEST_F(MenuPanels, TheStoreLinkOpensAndSharingCopiesTheTextWithANotice) {
    std::vector<std::string> lines;
    const LogSinkId sink = addLogSink([&](std::string_view line) { lines.emplace_back(line); });
    openMenu();
    ASSERT_FALSE(Host::storeLink().empty()) << "a setting of the project";
    ASSERT_TRUE(click("MainMenu/SideButtons/RateUsButton"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Host: open " + Host::storeLink()), lines.end())
        << "headless, the address is logged instead of opened";

    EXPECT_FALSE(isUp("ShareNotice"));
    ASSERT_TRUE(click("MainMenu/SideButtons/ShareButton"));
    EXPECT_EQ(Host::lastSharedText(), Host::shareTextSetting());
    EXPECT_NE(Host::shareTextSetting().find(Host::storeLink()), std::string::npos) << "the text carries the store link";
    EXPECT_TRUE(isUp("ShareNotice"));
    // Frames are counted at 60 a second; the two extra cover the truncating cast and the frame on
    // which the notice is hidden. A notice of 2 seconds would get 122 frames.
    engine.runFrames(static_cast<int>(MainMenu::kNoticeSeconds * 60) + 2);
    EXPECT_FALSE(isUp("ShareNotice")) << "the notice goes after a moment";
    removeLogSink(sink);
}

TEST_F(MenuPanels, TheMenuMusicPlaysAndIsSilencedWithTheSoundFromTheFirstFrame) {
    // The stored value is inverted: 0 is sound on, 1 is muted. It is written before the scene
    // loads so that the first frame already obeys it.
    for (int soundz : {0, 1}) {
        SCOPED_TRACE("soundz " + std::to_string(soundz));
        Prefs::setInt("soundz", soundz);
        ASSERT_TRUE(engine.loadScene(0));
        engine.runFrame();
        AudioSource* music = menu().mainMenuSoundtrack.get();
        ASSERT_NE(music, nullptr) << "the kit's menu track";
        // Expected in both rounds: muting works on the listener, and the source keeps playing.
        EXPECT_TRUE(music->isPlaying());
        EXPECT_TRUE(music->loop);
        EXPECT_TRUE(music->ignoreListenerPause) << "heard behind the paused listener of the loading overlay";
        AudioListener* ears = findWithTag("MainCamera")->getComponentInChildren<AudioListener>(true);
        ASSERT_NE(ears, nullptr);
        EXPECT_EQ(ears->enabled(), soundz == 0) << "a muted game hears no music, even under the first loading";
        engine.runFrames(110);
        EXPECT_EQ(ears->enabled(), soundz == 0);
        // The global pause is compared only after the 110 frames, since the loading overlay pauses
        // the listener whatever the setting.
        EXPECT_EQ(AudioListener::pause(), soundz == 1);
    }
}

// Needs no menu, so it is a plain TEST with an engine of its own. The refused list includes an
// empty address and a scheme that also uses "://", so the scheme itself has to match.
TEST(HostAddresses, OnlyWebPagesAreOpened) {
    Engine engine{EngineConfig{}};
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://example.org", "steam://run/1"})
        EXPECT_FALSE(Host::openUrl(refused)) << refused;
    EXPECT_TRUE(Host::openUrl("https://example.org/highway"));
    EXPECT_TRUE(Host::openUrl("http://example.org"));
}

}  // namespace menus
