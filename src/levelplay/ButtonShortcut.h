#pragma once
// Keys and pad buttons that press an on-screen button while it is shown: a desktop or pad
// player pauses, resumes and answers the results panels and the revive offer without the
// mouse, through the same buttons a touch player taps. A press counts from the frame after
// the button appears, so the key that opened a panel does not also answer it, and only
// while nothing else is drawn over the button's centre.

#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace levelplay {
class ButtonShortcut : public engine::Component {
public:
    /// Keys that press the button (scene data).
    std::vector<engine::Key> keys;
    /// Pad buttons that press it (scene data).
    std::vector<engine::PadButton> padButtons;
    /// A menu action ("Confirm", "Back", "Pause", "Restart"): when set, the player's
    /// bindings of that action press the button instead of `keys` and `padButtons`.
    std::string action;

    void describe(engine::Fields& f) override;
    void onEnable() override;
    void onFrame() override;

private:
    bool pressedThisFrame();
    /// The keys and pad buttons in force: the action's bindings, or the scene's lists.
    const std::vector<engine::Key>& activeKeys() const;
    const std::vector<engine::PadButton>& activePadButtons() const;
    /// Something outside the button is the top-most pointer target at its centre.
    bool covered() const;

    int64_t shownAt_ = -1;
    std::array<bool, static_cast<size_t>(engine::PadButton::Count)> padHeld_{};
};

}  // namespace levelplay
