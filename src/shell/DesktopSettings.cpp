/*
 * Keeps the master volume and full screen in the preferences and passes them to the audio listener
 * and the window. Setters store first and then apply; applyStored() goes the other way, from the
 * preferences to the platform.
 */
#include "shell/DesktopSettings.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/prefs.h"
#include "platform/window.h"

namespace shell {
using namespace engine;

namespace {
constexpr const char* kVolumeKey = "MasterVolume";
constexpr const char* kFullscreenKey = "Fullscreen";
// Whether this engine's full-screen keys already store their switch.
ClassField<bool> followingSwitchKeys{false};
}  // namespace

int DesktopSettings::masterVolumePercent() {
    return std::clamp(Prefs::getInt(kVolumeKey, kDefaultVolumePercent), 0, 100);
}

void DesktopSettings::setMasterVolumePercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    Prefs::setInt(kVolumeKey, percent);
    // The listener takes a fraction: 30 percent becomes 0.3. Dividing by 100.0 matters, since
    // integer division would give 0 for everything below 100.
    AudioListener::setMasterVolume(percent / 100.0);
}

bool DesktopSettings::fullscreen() { return Prefs::getInt(kFullscreenKey, 0) == 1; }

void DesktopSettings::setFullscreen(bool on) {
    Prefs::setInt(kFullscreenKey, on ? 1 : 0);
    Window::setFullscreen(on);
}

void DesktopSettings::applyStored() {
    AudioListener::setMasterVolume(masterVolumePercent() / 100.0);
    if (fullscreen()) Window::setFullscreen(true);
    // Subscribes once per engine, so calling applyStored() again does not add a second handler
    // storing the same switch.
    if (!followingSwitchKeys) {
        followingSwitchKeys = true;
        // The window has switched already; only the choice is kept.
        Window::fullscreenSwitched().subscribe([](bool on) { Prefs::setInt(kFullscreenKey, on ? 1 : 0); });
    }
}

}  // namespace shell
