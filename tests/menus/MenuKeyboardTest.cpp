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

// With the networks on, the main menu's play button brings an interstitial: Escape and
// Return then belong to the ad, and the menu under it stays as it is.
class MenuKeyboardWithAds : public MenuKeyboard {
protected:
    MenuKeyboardWithAds() {
        AdSettings sure = AdNetworks::settings();
        sure.enabled = true;
        sure.primary.fillRate = 1;
        sure.primary.available = true;
        AdNetworks::configure(sure);
    }
};

TEST_F(MenuKeyboardWithAds, KeysUnderAFullScreenAdReachOnlyTheAd) {
    openMenu();
    engine.runFrames(60 * 3);  // the interstitial asked for when the menu opened has loaded
    tap(Key::DownArrow);
    ASSERT_EQ(focusedName(), "PlayButton");
    tap(Key::Return);
    ASSERT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial) << "the play button's interstitial";
    EXPECT_EQ(panelsUp(), "Levels");
    tap(Key::Return);
    tap(Key::DownArrow);
    tap(Key::Escape);  // before its close button is there: nothing at all
    EXPECT_EQ(panelsUp(), "Levels") << "no key reached the menu under the ad";
    for (int i = 0; i < 60 * 10 && !AdNetworks::canCloseFullScreenAd(); ++i) engine.runFrame();
    tap(Key::Escape);
    engine.runFrame();
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::None) << "Escape closes the ad";
    EXPECT_EQ(panelsUp(), "Levels") << "and only the ad";
}

}  // namespace menus
