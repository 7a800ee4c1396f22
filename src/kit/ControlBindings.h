#pragma once
// Which keys and pad buttons drive the car and answer the menus. Every action has its
// defaults; a player's change is stored in the saved game under "KeyBinding_<action>" and
// "PadBinding_<action>" (the names of the keys or buttons, separated by spaces) and holds
// from then on, across restarts. A stored binding that cannot be read is reported once and
// the action keeps its defaults; the stored text is left alone.
//
// The pad's left stick and triggers always steer and drive as well, and the stick moves a
// menu's focus; they are not bindings.

#include <array>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace kit {

enum class ControlAction {
    // Driving.
    Gas, Brake, SteerLeft, SteerRight, Handbrake, Nitro, Horn,
    // Menus and panels.
    Confirm, Back, Pause, Restart,
    // Moving the focus between a menu's buttons.
    MenuUp, MenuDown, MenuLeft, MenuRight,
    Count
};

struct ControlBindings {
    /// The action's name as stored ("Gas", "SteerLeft", "Confirm", ...).
    static std::string_view name(ControlAction action);
    /// The action named `name`, or Count for none.
    static ControlAction fromName(std::string_view name);

    static std::vector<engine::Key> defaultKeys(ControlAction action);
    static std::vector<engine::PadButton> defaultPadButtons(ControlAction action);
    /// The keys and pad buttons in force: the stored ones, or the defaults. The list is
    /// kept for every frame that asks, and holds until the action's binding changes.
    static const std::vector<engine::Key>& keys(ControlAction action);
    static const std::vector<engine::PadButton>& padButtons(ControlAction action);
    /// Stores the action's keys or pad buttons (an empty list: the action has none).
    static void setKeys(ControlAction action, const std::vector<engine::Key>& keys);
    static void setPadButtons(ControlAction action, const std::vector<engine::PadButton>& buttons);
    /// Puts every action back to its defaults.
    static void resetAll();
    /// Reads the saved game again on next use (after another saved game was opened).
    static void forgetReads();

    /// One of the action's keys or pad buttons is held this frame.
    static bool held(ControlAction action);
};

}  // namespace kit
