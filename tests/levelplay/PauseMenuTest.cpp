// The pause menu: what a pause does to the menu, time and sound, its buttons, the pause
// when the window loses focus, and the frozen level behind the game-over panel.

#include "levelplay/GameOverPanel.h"
#include "levelplay/PauseMenu.h"
#include "levelplay/LevelplayFixture.h"
#include "levelplay/ResultsRig.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/window.h"
#include "levelplay/ChaseCamera.h"

namespace levelplay {
using namespace engine;

namespace {

// Builds a small menu tree by hand and wires a PauseMenu to it. The pointers are null until
// start() has run, and each further start() replaces them, so a test that loops over cases must
// not keep old ones.
class PauseMenuTest : public LevelplayTest {
protected:
    PauseMenu* menu = nullptr;
    SceneObject* pausedMenu = nullptr;
    SceneObject* pausedButtons = nullptr;
    SceneObject* optionsPage = nullptr;
    SceneObject* optionsPagePP = nullptr;

    void start(int level = 2) {
        startRun(level);
        SceneObject& root = createObject("KX_PauseMenu Canvas");
        // Every page starts inactive, so a page found active later was opened by the code under
        // test.
        auto hidden = [&](const char* name) {
            SceneObject& o = createObject(name, &root);
            o.setActive(false);
            return &o;
        };
        pausedMenu = hidden("PausedMenu");
        pausedButtons = hidden("PausedButtons");
        optionsPage = hidden("OptionsMenu");
        optionsPagePP = hidden("OptionsMenu_PP");
        menu = root.addComponent<PauseMenu>();
        menu->pausedMenu = pausedMenu;
        menu->pausedButtons = pausedButtons;
        menu->optionsMenu = optionsPage;
        menu->optionsMenuWithEffects = optionsPagePP;
    }
    // Both objects have to be active: the options page hides only the buttons and leaves
    // pausedMenu on.
    bool menuShown() const { return pausedMenu->activeSelf() && pausedButtons->activeSelf(); }
};

}  // namespace

TEST_F(PauseMenuTest, APauseFreezesAndSilencesAndAResumeGivesBackTheChosenSound) {
    for (int soundz : {0, 1}) {
        SCOPED_TRACE("soundz " + std::to_string(soundz));
        // Set before start(), so the run begins with the setting in place. 0 means sound on and 1
        // means sound off, as the check after the resume shows.
        Prefs::setInt("soundz", soundz);
        start();
        EXPECT_FALSE(menuShown());
        flow().togglePause();  // the HUD's pause button
        EXPECT_TRUE(menuShown());
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(AudioListener::pause()) << "paused whatever the setting";
        const double z = player().transform().position().z;
        frames(20);
        // Compared exactly, since at time scale 0 not even a rounding error's worth of movement is
        // allowed.
        EXPECT_EQ(player().transform().position().z, z) << "the car stands still";

        menu->resumeGame();
        EXPECT_FALSE(flow().paused);
        EXPECT_FALSE(pausedMenu->activeSelf());
        EXPECT_FALSE(pausedButtons->activeSelf());
        EXPECT_EQ(Time::timeScale(), 1);
        // A resume does not simply switch the sound on: with soundz 1 the listener has to stay
        // paused.
        EXPECT_EQ(AudioListener::pause(), soundz == 1);
    }
}

TEST_F(PauseMenuTest, TheOptionsPageTakesThePlaceOfThePauseButtons) {
    start();
    flow().togglePause();
    // The kit uses image effects, so the page for them opens.
    menu->showOptions(true);
    EXPECT_FALSE(pausedButtons->activeSelf());
    EXPECT_TRUE(optionsPagePP->activeSelf());
    EXPECT_FALSE(optionsPage->activeSelf());
    menu->showOptions(false);
    EXPECT_TRUE(pausedButtons->activeSelf());
    EXPECT_FALSE(optionsPagePP->activeSelf());
    EXPECT_TRUE(pausedMenu->activeSelf());
}

TEST_F(PauseMenuTest, ChangingTheCameraThreeTimesReturnsToTheFirstView) {
    start();
    ChaseCamera* camera = findObjectOfType<ChaseCamera>();
    ASSERT_NE(camera, nullptr);
    const int first = camera->requestedView;
    std::vector<int> views;
    for (int i = 0; i < 3; ++i) {
        menu->nextView();
        views.push_back(camera->requestedView);
    }
    // Together with the three checks below this proves a cycle of exactly three different views.
    // Checking only the return to the first would also pass if the view never changed.
    EXPECT_EQ(views[2], first);
    EXPECT_NE(views[0], first);
    EXPECT_NE(views[1], first);
    EXPECT_NE(views[0], views[1]);
}

TEST_F(PauseMenuTest, LosingTheWindowPausesARunThatIsGoingOn) {
    start();
    // Calls the window's focus handler directly; false means the focus is lost, true that it is
    // back.
    Window::focusChanged()(false);
    EXPECT_TRUE(flow().paused);
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(Time::timeScale(), 0);

    // Losing it again while paused must not toggle the pause off, nor must getting it back.
    Window::focusChanged()(true);
    Window::focusChanged()(false);
    EXPECT_TRUE(flow().paused);
    EXPECT_EQ(Time::timeScale(), 0);
    // One resume is enough after two losses of focus, so pauses do not stack up.
    menu->resumeGame();
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PauseMenuTest, LosingTheWindowLeavesAnEndedOrFrozenRunAlone) {
    struct Case {
        const char* what;
        // Runs after start(), because a new run would undo what it arranges. The lambdas capture
        // nothing, which lets them convert to this plain function pointer.
        void (*arrange)(PlayerHandler&);
    };
    const Case cases[] = {
        {"after the run ended", [](PlayerHandler& p) { p.gameOver = true; }},
        {"while something else froze the game", [](PlayerHandler&) { Time::setTimeScale(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        c.arrange(player());
        // Read after arrange(), so the second case expects the scale to stay 0 and the handler is
        // shown to leave a foreign freeze as it found it.
        const double scale = Time::timeScale();
        Window::focusChanged()(false);
        EXPECT_FALSE(flow().paused);
        EXPECT_FALSE(menuShown());
        EXPECT_EQ(Time::timeScale(), scale);
    }
}

TEST_F(PauseMenuTest, ALostRunEndsFrozenWithTheMenuBehindTheGameOverPanel) {
    // With the sound switched on, the paused listener at the end can only come from the freeze and
    // not from the setting.
    Prefs::setInt("soundz", 0);
    start();
    SceneObject* canvas = find("KX_Gameover Canvas");
    auto* panel = canvas->addComponent<GameOverPanel>();
    // The panel and its texts have to be in place before loseRun(), which leads to the panel being
    // shown.
    buildResultTexts(*canvas, panel->texts);
    PlayerHandler::reasonOfGameOver = "You crashed";
    player().loseRun();
    // 52 frames of 0.02 s make 1.04 s, just past the delay.
    frames(52);  // 1 s of real time and a frame
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(panel->texts.content->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());
}

}  // namespace levelplay
