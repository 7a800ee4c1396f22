#pragma once
// A toggle button of the dashboard: engine start, driving aids, lights, indicators, gears,
// picture quality and slow motion, acting on the player car. The scene binds its push button
// to onClicked. Its colour shows the state it switches: white while on, dark grey while off.

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace vehicle {
class DashboardButton : public engine::Component {
public:
    enum class ButtonType {
        Start, ABS, ESP, TCS, Headlights, LeftIndicator, RightIndicator, Gear,
        Low, Med, High, SH, GearUp, GearDown, HazardLights, SlowMo
    };
    ButtonType buttonType = ButtonType::Start;
    /// The gear lever among the button's children (`Gear` buttons only).
    engine::Ref<engine::Scrollbar> gearSlider;
    /// The last lever position taken: 0 first gear, 1 neutral, 2 reverse.
    int gearDirection = 0;

    static constexpr engine::Color kOn{1, 1, 1, 1};
    static constexpr engine::Color kOff{0.25f, 0.25f, 0.25f, 1};

    void onClicked();
    void check();
    void changeGear();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<DashboardButton>& t);
    void onEnable() override;
    void onFirstFrame() override;
};

}  // namespace vehicle

template <>
struct engine::EnumNames<vehicle::DashboardButton::ButtonType> {
    static constexpr std::array names{"Start",      "ABS",    "ESP", "TCS",  "Headlights",   "LeftIndicator",
                                      "RightIndicator", "Gear", "Low", "Med", "High", "SH",
                                      "GearUp",     "GearDown", "HazardLights", "SlowMo"};
};
