// The master volume and full-screen settings: their defaults, stored at once and applied to
// the listener, kept across a restart, and a stored value out of range read as the nearest.

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/DesktopSettings.h"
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
    for (const Case& c : cases) {
        DesktopSettings::setMasterVolumePercent(c.set);
        EXPECT_EQ(Prefs::getInt("MasterVolume"), c.stored) << c.set;
        EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), c.stored / 100.0) << c.set;
    }
    DesktopSettings::setMasterVolumePercent(65);
    DesktopSettings::setFullscreen(true);
    prefs.reopen();
    AudioListener::setMasterVolume(1);
    DesktopSettings::applyStored();
    EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), 0.65);
    EXPECT_TRUE(DesktopSettings::fullscreen());
    EXPECT_EQ(AudioListener::volume(), 1.0) << "the game's own listener volume is apart";
}

TEST_F(DesktopSettingsTest, AStoredVolumeOutOfRangeIsReadAsTheNearestAndLeftAlone) {
    Prefs::setInt("MasterVolume", 250);
    DesktopSettings::applyStored();
    EXPECT_DOUBLE_EQ(AudioListener::masterVolume(), 1.0);
    EXPECT_EQ(Prefs::getInt("MasterVolume"), 250);
}

}  // namespace
}  // namespace shell
