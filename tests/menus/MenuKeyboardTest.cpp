// The menu without a mouse: arrow keys or the pad move a visible focus between the shown
// buttons, Enter or the pad's A press it, Escape or the pad's B go back; moving the mouse
// takes the focus away again.

#include "menus/MenuFixture.h"
#include "shell/MenuFocus.h"

namespace menus {
using namespace engine;

class MenuKeyboard : public MenuTest {
protected:
    static Button* focused() { return findObjectOfType<shell::MenuFocus>()->focused(); }
    static std::string focusedName() { return focused() ? std::string(focused()->name()) : "none"; }
    void padTap(PadButton b) {
        ScriptedInput::padButton(b, true);
        engine.runFrame();
        ScriptedInput::padButton(b, false);
        engine.runFrame();
    }
};

TEST_F(MenuKeyboard, ArrowsAndEnterWalkTheMenuWithAVisibleFocus) {
    openMenu();
    EXPECT_EQ(focusedName(), "none") << "no focus until a key asks for it";
    tap(Key::DownArrow);
    ASSERT_EQ(focusedName(), "PlayButton");
    EXPECT_TRUE(focused()->focused);
    EXPECT_GT(focused()->transform().localScale().x, 1.0) << "drawn a little larger";
    tap(Key::DownArrow);
    EXPECT_EQ(focusedName(), "QuitButton");
    tap(Key::UpArrow);
    EXPECT_EQ(focusedName(), "PlayButton");
    Button* play = focused();
    tap(Key::Return);
    EXPECT_EQ(panelsUp(), "Levels");
    EXPECT_FALSE(play->focused);
    EXPECT_EQ(play->transform().localScale().x, 1.0) << "its size back once the focus left";
    engine.runFrame();
    EXPECT_EQ(focusedName(), "Level1Button") << "the new panel's first button takes the focus";
    tap(Key::RightArrow);
    EXPECT_EQ(focusedName(), "Level2Button");
    tap(Key::DownArrow);
    EXPECT_EQ(focusedName(), "Level8Button");
    tap(Key::Return);
    EXPECT_EQ(panelsUp(), "LevelsDescryption");
    EXPECT_EQ(Prefs::getInt("lvldesc"), 8);
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "Levels");

    ScriptedInput::mouseMove(Vec2{5, 5});
    engine.runFrames(2);
    EXPECT_EQ(focusedName(), "none") << "the mouse player sees no keyboard focus";
}

TEST_F(MenuKeyboard, APadMovesPressesAndGoesBack) {
    ASSERT_TRUE(ScriptedInput::attachPad());
    openMenu();
    padTap(PadButton::DPadDown);
    ASSERT_EQ(focusedName(), "PlayButton");
    padTap(PadButton::A);
    EXPECT_EQ(panelsUp(), "Levels");
    padTap(PadButton::B);
    EXPECT_EQ(panelsUp(), "MainMenu");
    ScriptedInput::detachPad();
}

TEST_F(MenuKeyboard, KeysWaitWhileTheSplashIsUp) {
    ASSERT_TRUE(engine.loadScene(0));
    engine.runFrames(2);
    tap(Key::Return);
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "MainMenu LoadingScreenNew") << "neither the play button nor the exit question under the splash";
    EXPECT_TRUE(shell::SplashScreen::isShowing());
}

}  // namespace menus
