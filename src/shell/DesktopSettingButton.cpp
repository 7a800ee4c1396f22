/*
 * Shows and sets one choice of an on/off desktop setting. Nothing is remembered about which button
 * is chosen: every frame the setting is read again and compared with this button's side, so a
 * click needs no word to the other button.
 */
#include "shell/DesktopSettingButton.h"

#include "platform/prefs.h"
#include "shell/DesktopSettings.h"
#include "shell/SettingColors.h"
#include "vehicle/DrivingControls.h"

namespace shell {
using namespace engine;

void DesktopSettingButton::describe(Fields& f) {
    f("setting", setting);
    f("on", on);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", button);
    f("defCol", chosenColor);
}

void DesktopSettingButton::messages(MessageTable<DesktopSettingButton>& t) {
    t.on<&DesktopSettingButton::choose>("OnClick");
}

void DesktopSettingButton::onFirstFrame() {
    button = getComponent<Button>();
    // Taken before the first onFrame() call, which may overwrite the image's colour with the
    // not-chosen one.
    if (Graphic* image = setting_colors::imageOf(button.get())) chosenColor = image->color;
    onFrame();
}

bool DesktopSettingButton::settingOn() const {
    switch (setting) {
        case Setting::Fullscreen: return DesktopSettings::fullscreen();
        case Setting::HideTouchControls: return vehicle::DrivingControls::touchControlsHiddenByPlayer();
    }
    // Reached only if setting holds a value outside the enum; it then counts as off.
    return false;
}

void DesktopSettingButton::onFrame() {
    // The "off" button is chosen when the setting is off: false == false gives it its own colour.
    if (Graphic* image = setting_colors::imageOf(button.get()))
        image->color = settingOn() == on ? chosenColor : setting_colors::kNotChosen;
}

void DesktopSettingButton::choose() {
    switch (setting) {
        case Setting::Fullscreen: DesktopSettings::setFullscreen(on); break;
        // The driving controls read it every frame, so the pedals go or come back at once.
        case Setting::HideTouchControls: Prefs::setInt(vehicle::DrivingControls::kHideTouchControlsKey, on ? 1 : 0); break;
    }
}

}  // namespace shell
