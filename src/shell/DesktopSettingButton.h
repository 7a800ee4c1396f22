#pragma once
// One of the two buttons of a desktop setting's row: full screen on or off ("Fullscreen"),
// or the on-screen pedals shown or kept hidden ("HideTouchControls"). A click stores and
// applies the button's choice; the chosen button shows its own colour, the other grey, and
// follows the setting however it changed (full screen also switches with F11).

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class DesktopSettingButton : public engine::Component {
public:
    enum class Setting { Fullscreen, HideTouchControls };

    /// Which setting and which of its two choices this button is (scene data).
    Setting setting = Setting::Fullscreen;
    bool on = true;
    /// The button on this object, found before the first frame.
    engine::Ref<engine::Button> button;
    /// The button image's colour before the first frame: its colour while its choice holds.
    engine::Color chosenColor = engine::Color::white();

    /// Stores and applies this button's choice.
    void choose();
    /// The setting is on now.
    bool settingOn() const;

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<DesktopSettingButton>& t);
    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::DesktopSettingButton::Setting> {
    static constexpr std::array names{"Fullscreen", "HideTouchControls"};
};
