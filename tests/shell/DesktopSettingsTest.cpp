// The master volume and full-screen settings: their defaults, stored at once and applied to
// the listener, kept across a restart, and a stored value out of range read as the nearest.

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "shell/DesktopSettings.h"
#include "shell/QualitySetting.h"
#include "ShellFixture.h"

namespace shell {
namespace {
using namespace engine;

using DesktopSettingsTest = ShellTest;

TEST_F(DesktopSettingsTest, TheVolumeIsStoredAppliedAndKeptAcrossARestart) {
    EXPECT_EQ(DesktopSettings::masterVolumePercent(), 100);
    EXPECT_FALSE(DesktopSettings::fullscreen());
    const struct Case {
        int set, stored;
    } cases[] = {{40, 40}, {0, 0}, {140, 100}, {-5, 0}};
    // The value is limited before it is written, and the listener gets the stored percent divided
    // by 100: 140 is stored as 100 and applied as 1.0, -5 is stored as 0, 40 is applied as 0.4.
    for (const Case& c : cases) {
        DesktopSettings::setMasterVolumePercent(c.set);
        EXPECT_EQ(Prefs::getInt("MasterVolume"), c.stored) << c.set;
        EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), c.stored / 100.0) << c.set;
    }
    DesktopSettings::setMasterVolumePercent(65);
    DesktopSettings::setFullscreen(true);
    prefs.reopen();
    // Puts the listener at a volume other than the stored one, so 0.65 can only come from
    // applyStored reading the reopened store, not from the setter call above.
    AudioListener::setMasterVolume(1);
    DesktopSettings::applyStored();
    EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), 0.65);
    EXPECT_TRUE(DesktopSettings::fullscreen());
    EXPECT_EQ(AudioListener::volume(), 1.0) << "the game's own listener volume is apart";
}

TEST_F(DesktopSettingsTest, AStoredVolumeOutOfRangeIsReadAsTheNearestAndLeftAlone) {
    // Written straight to the store, because setMasterVolumePercent would have limited it to 100.
    // Limiting on read must not write back, so 250 stays.
    Prefs::setInt("MasterVolume", 250);
    DesktopSettings::applyStored();
    EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), 1.0);
    EXPECT_EQ(Prefs::getInt("MasterVolume"), 250);
}

TEST_F(DesktopSettingsTest, TheDesktopFullScreenKeysSwitchAndStoreTheChoice) {
    DesktopSettings::applyStored();
    // The keys all go down before the frame runs, so Alt and Enter are held together in it. The
    // second frame runs with them released, so a repeated F11 counts as a new press.
    auto tap = [&](std::initializer_list<Key> keys) {
        for (Key k : keys) ScriptedInput::keyDown(k);
        engine.runFrame();
        for (Key k : keys) ScriptedInput::keyUp(k);
        engine.runFrame();
    };
    const struct Case {
        const char* what;
        std::initializer_list<Key> keys;
        bool fullscreen;
    } cases[] = {
        {"F11", {Key::F11}, true},
        {"F11 again", {Key::F11}, false},
        {"Enter alone", {Key::Return}, false},
        {"Alt+Enter", {Key::LeftAlt, Key::Return}, true},
        {"Alt alone", {Key::RightAlt}, true},
        {"right Alt+Enter", {Key::RightAlt, Key::Return}, false},
    };
    // The order of the cases matters: each starts from the window state the one before left. Enter
    // alone stays windowed and Alt alone stays full screen, so neither switches. The fallback of
    // -1 makes a missing key fail instead of passing as 0.
    for (const Case& c : cases) {
        tap(c.keys);
        EXPECT_EQ(Window::isFullscreen(), c.fullscreen) << c.what;
        EXPECT_EQ(Prefs::getInt("Fullscreen", -1), c.fullscreen ? 1 : 0) << c.what;
    }
    tap({Key::F11});
    prefs.reopen();
    EXPECT_TRUE(DesktopSettings::fullscreen()) << "the switch outlives a restart";
}

TEST_F(DesktopSettingsTest, TheChosenQualityIsStoredAndTakenAgainAtStart) {
    const int startLevel = Quality::level();
    QualitySetting::applyStored();
    EXPECT_EQ(Quality::level(), startLevel) << "nothing stored: the engine's own start level";
    QualitySetting::choose(5);
    EXPECT_EQ(Quality::level(), 5);
    EXPECT_EQ(Quality::current().name, "Extreme");
    EXPECT_EQ(Prefs::getInt("QualityLevel"), 5);
    prefs.reopen();
    // Moves the engine off level 5, so that only the stored choice can bring it back.
    Quality::setLevel(1);
    QualitySetting::applyStored();
    EXPECT_EQ(Quality::level(), 5);
    Prefs::setInt("QualityLevel", 9);
    QualitySetting::applyStored();
    EXPECT_EQ(Quality::level(), 5) << "out of range: the nearest level";
    EXPECT_EQ(Prefs::getInt("QualityLevel"), 9) << "and the stored value left alone";
}

}  // namespace
}  // namespace shell
