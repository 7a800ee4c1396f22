// The main menu's settings panel on the shipped menu: every row shows the stored choice
// when it opens, a click applies and stores at once, and a restart opens it showing what
// was stored. (The pause menu shows the same panel; the level layout tests play it there.)

#include <string>

#include "MenuFixture.h"
#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "kit/ControlBindings.h"
#include "shell/BindingsPage.h"
#include "shell/DesktopSettings.h"
#include "shell/MenuFocus.h"
#include "shell/QualitySetting.h"
#include "shell/SettingColors.h"
#include "vehicle/DrivingControls.h"

namespace menus {
namespace {
using namespace engine;

constexpr const char* kPage = "SettingsMMPanel/Card/General/";
const Color kOrange{1.0f, 0.72f, 0.1f, 1};
const Color kGrey = shell::setting_colors::kNotChosen;
const Color kGreen = shell::setting_colors::kOn;

class SettingsPanelTest : public MenuTest {
protected:
    /// Starts the game as main does with the saved game as it is, and opens the panel.
    void startAndOpenSettings() {
        shell::DesktopSettings::applyStored();
        shell::QualitySetting::applyStored();
        openMenu();
        menu().onSettingsMM();
        engine.runFrames(2);
    }
    static Color colour(const std::string& button) {
        SceneObject* o = at(kPage + button);
        const Image* image = o ? o->getComponent<Image>() : nullptr;
        return image ? image->color : Color::clear();
    }
    bool press(const std::string& button) { return click(kPage + button); }
    static std::string volumeShown() { return at(std::string(kPage) + "VolumeRow/Value")->getComponent<Text>()->text; }

    struct Shown {
        const char* chosen;
        const char* other;
    };
    void expectChosen(const std::vector<Shown>& rows, const char* when) {
        for (const Shown& r : rows) {
            EXPECT_EQ(colour(r.chosen), kOrange) << when << ": " << r.chosen;
            EXPECT_EQ(colour(r.other), kGrey) << when << ": " << r.other;
        }
    }
};

}  // namespace

TEST_F(SettingsPanelTest, EveryRowShowsTheStoredChoiceAppliesAClickAtOnceAndShowsItAgainAfterARestart) {
    Prefs::setInt("soundz", 1);
    Prefs::setInt("ControllerType", 1);
    Prefs::setInt("QualityLevel", 4);
    Prefs::setInt("MasterVolume", 60);
    Prefs::setInt("Fullscreen", 1);
    Prefs::setInt(vehicle::DrivingControls::kHideTouchControlsKey, 1);
    Prefs::setInt("Bloom", 1);
    startAndOpenSettings();
    ASSERT_TRUE(isUp("SettingsMMPanel/Card/General"));
    expectChosen({{"SoundRow/SoundOff", "SoundRow/SoundOn"}, {"SteeringRow/Tilt", "SteeringRow/Keypad"},
                  {"FullscreenRow/On", "FullscreenRow/Off"}, {"PedalsRow/Hidden", "PedalsRow/Auto"}},
                 "as stored");
    EXPECT_EQ(colour("QualityRow/Ultra"), kGreen);
    EXPECT_EQ(colour("QualityRow/Medium"), kOrange);
    EXPECT_EQ(colour("EffectsRow/Bloom"), kGreen);
    EXPECT_EQ(colour("EffectsRow/AO"), kOrange);
    EXPECT_EQ(volumeShown(), "60%");
    EXPECT_TRUE(Window::isFullscreen());

    for (const char* button : {"SoundRow/SoundOn", "SteeringRow/Keypad", "QualityRow/Low", "VolumeRow/Down",
                               "FullscreenRow/Off", "PedalsRow/Auto", "EffectsRow/Bloom", "EffectsRow/AO"})
        ASSERT_TRUE(press(button)) << button;
    EXPECT_EQ(Prefs::getInt("soundz"), 0);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(Prefs::getInt("ControllerType"), 0);
    EXPECT_EQ(Quality::level(), 0);
    EXPECT_EQ(Prefs::getInt("QualityLevel"), 0);
    EXPECT_EQ(Prefs::getInt("MasterVolume"), 50);
    EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), 0.5);
    EXPECT_EQ(volumeShown(), "50%");
    EXPECT_FALSE(Window::isFullscreen());
    EXPECT_EQ(Prefs::getInt("Fullscreen"), 0);
    EXPECT_FALSE(vehicle::DrivingControls::touchControlsHiddenByPlayer());
    EXPECT_EQ(Prefs::getInt("Bloom"), 0);
    EXPECT_EQ(Prefs::getInt("AO"), 1);
    expectChosen({{"SoundRow/SoundOn", "SoundRow/SoundOff"}, {"SteeringRow/Keypad", "SteeringRow/Tilt"},
                  {"FullscreenRow/Off", "FullscreenRow/On"}, {"PedalsRow/Auto", "PedalsRow/Hidden"}},
                 "clicked");
    EXPECT_EQ(colour("QualityRow/Low"), kGreen);
    EXPECT_EQ(colour("QualityRow/Ultra"), kOrange);

    // Volume steps stop at the ends.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(press("VolumeRow/Up"));
    EXPECT_EQ(Prefs::getInt("MasterVolume"), 100);

    ASSERT_TRUE(press("DoneButton"));
    EXPECT_FALSE(isUp("SettingsMMPanel"));
    EXPECT_TRUE(isUp("MainMenu"));

    // A restart: the saved game opened again, the engine's quality back to its start level.
    prefs.reopen();
    Quality::setLevel(1);
    startAndOpenSettings();
    expectChosen({{"SoundRow/SoundOn", "SoundRow/SoundOff"}, {"SteeringRow/Keypad", "SteeringRow/Tilt"},
                  {"FullscreenRow/Off", "FullscreenRow/On"}, {"PedalsRow/Auto", "PedalsRow/Hidden"}},
                 "after a restart");
    EXPECT_EQ(colour("QualityRow/Low"), kGreen);
    EXPECT_EQ(Quality::level(), 0);
    EXPECT_EQ(colour("EffectsRow/AO"), kGreen);
    EXPECT_EQ(volumeShown(), "100%");
}

TEST_F(SettingsPanelTest, TheKeysPageRebindsKeysAndPadButtonsCancelsAndRestoresTheDefaults) {
    using kit::ControlAction;
    using kit::ControlBindings;
    startAndOpenSettings();
    ASSERT_TRUE(press("KeysButton"));
    const std::string rows = "SettingsMMPanel/Card/Bindings/Rows/";
    ASSERT_TRUE(isUp(rows + "RowGas")) << "one row per action";
    EXPECT_EQ(at(rows + "Row")->activeSelf(), false) << "the row copied stays hidden";
    auto cell = [&](const char* action, const char* kind) {
        return at(rows + "Row" + action + "/" + kind + "/Text")->getComponent<Text>()->text;
    };
    auto rebind = [&](const char* action, const char* kind) { return click(rows + "Row" + action + "/" + kind); };
    EXPECT_EQ(cell("Gas", "Key"), "W / Up");
    EXPECT_EQ(cell("Nitro", "Pad"), "X / RB");
    EXPECT_EQ(cell("MenuLeft", "Key"), "Left");
    EXPECT_EQ(at(rows + "RowSteerLeft/Action")->getComponent<Text>()->text, "Steer left");

    // A key: the cell waits, the next key is the action's only one, and another driving
    // action that had it gives it up.
    ASSERT_TRUE(rebind("Gas", "Key"));
    EXPECT_EQ(cell("Gas", "Key"), "PRESS A KEY");
    EXPECT_TRUE(shell::BindingsPage::isCapturing());
    tap(Key::K);
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), std::vector<Key>{Key::K});
    EXPECT_EQ(Prefs::getString("KeyBinding_Gas", ""), "K");
    EXPECT_EQ(cell("Gas", "Key"), "K");
    EXPECT_EQ(cell("Horn", "Key"), "-") << "K was the horn's";
    EXPECT_FALSE(shell::BindingsPage::isCapturing());

    // Escape cancels and changes nothing; the menu does not go back either.
    ASSERT_TRUE(rebind("Brake", "Key"));
    tap(Key::Escape);
    EXPECT_EQ(cell("Brake", "Key"), "S / Down");
    EXPECT_FALSE(Prefs::hasKey("KeyBinding_Brake"));
    EXPECT_TRUE(isUp("SettingsMMPanel/Card/Bindings"));

    // A pad button, taken from the horn (driving) but left to Restart (menus).
    ASSERT_TRUE(ScriptedInput::attachPad());
    engine.runFrame();
    ASSERT_TRUE(rebind("Nitro", "Pad"));
    ScriptedInput::padButton(PadButton::Y, true);
    engine.runFrames(2);
    ScriptedInput::padButton(PadButton::Y, false);
    engine.runFrames(2);
    EXPECT_EQ(ControlBindings::padButtons(ControlAction::Nitro), std::vector<PadButton>{PadButton::Y});
    EXPECT_EQ(cell("Horn", "Pad"), "-");
    EXPECT_EQ(cell("Restart", "Pad"), "Y");

    // The menu's own moves are bindings too: rebound, the old key no longer moves the focus.
    ASSERT_TRUE(rebind("MenuRight", "Key"));
    tap(Key::L);
    EXPECT_EQ(ControlBindings::keys(ControlAction::MenuRight), std::vector<Key>{Key::L});
    auto* focus = findObjectOfType<shell::MenuFocus>();
    ASSERT_NE(focus, nullptr);
    tap(Key::DownArrow);  // the first key only focuses a button
    Button* before = focus->focused();
    ASSERT_NE(before, nullptr);
    tap(Key::RightArrow);
    EXPECT_EQ(focus->focused(), before) << "the arrow is not MenuRight any more";
    tap(Key::L);
    EXPECT_NE(focus->focused(), before);

    // Kept across a restart, then all put back by the defaults button.
    prefs.reopen();
    ControlBindings::forgetReads();
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), std::vector<Key>{Key::K});
    EXPECT_EQ(ControlBindings::padButtons(ControlAction::Nitro), std::vector<PadButton>{PadButton::Y});
    ASSERT_TRUE(click("SettingsMMPanel/Card/Bindings/DefaultsButton"));
    EXPECT_EQ(cell("Gas", "Key"), "W / Up");
    EXPECT_EQ(cell("Horn", "Pad"), "Y");
    EXPECT_EQ(ControlBindings::keys(ControlAction::MenuRight), std::vector<Key>{Key::RightArrow});
    ASSERT_TRUE(click("SettingsMMPanel/Card/Bindings/BackButton"));
    EXPECT_TRUE(isUp("SettingsMMPanel/Card/General"));
}

}  // namespace menus
