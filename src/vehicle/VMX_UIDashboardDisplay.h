#pragma once
// The driving HUD. So far it carries only its display type, which the scene manager
// switches; the readouts, badges and gauges come with the HUD itself.

#include <array>

#include "platform/engine.h"

class VMX_UIDashboardDisplay : public engine::Component {
public:
    enum class DisplayType { Full, Customization, TopButtonsOnly, Off };
    DisplayType displayType = DisplayType::Full;

    void SetDisplayType(DisplayType type) { displayType = type; }
    void describe(engine::Fields& f) override;
};

template <>
struct engine::EnumNames<VMX_UIDashboardDisplay::DisplayType> {
    static constexpr std::array names{"Full", "Customization", "TopButtonsOnly", "Off"};
};

inline void VMX_UIDashboardDisplay::describe(engine::Fields& f) { f("displayType", displayType); }
