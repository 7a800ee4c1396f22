#pragma once
// Keyboard and pad play of a menu: the menu's move keys and pad buttons (the arrow keys and
// the d-pad unless the player rebound them) or the pad's left stick move a focus between the
// buttons shown under this object, the confirm keys (Enter, Space, the pad's A) press
// the focused one. The focus shows as the button's highlighted colour at a slightly larger
// size; it appears with the first key and goes when the mouse moves, so a mouse player
// sees only the hover. Only buttons the pointer could reach count (not those under the
// splash or the loading overlay), and no key counts while the splash or a full-screen ad is
// up, or while a text field takes the keys.

#include <cstdint>
#include <vector>

#include "kit/ControlBindings.h"
#include "platform/engine.h"
#include "platform/time.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace shell {
class MenuFocus : public engine::Component {
public:
    /// How much larger the focused button is drawn.
    double focusScale = 1.08;

    /// The focused button, nullptr while none is.
    engine::Button* focused() const { return focused_.get(); }
    /// A text field takes the keys: while it types, and in the frame it stops (its Return
    /// submits it), no key moves or presses a button, and no button shows the focus.
    void setTyping(bool typing);
    bool isTyping() const { return typing_; }
    /// The field has the keys this frame (typing, or stopped typing in it).
    bool fieldHasKeys() const { return typing_ || typingEndedFrame_ == engine::Time::frameCount(); }
    /// Focuses `button` (nullptr clears the focus).
    void focus(engine::Button* button);

    void describe(engine::Fields& f) override { f("focusScale", focusScale, engine::above(0)); }
    void onDisable() override;
    void onFrame() override;

private:
    enum class Move { None, Left, Right, Up, Down };
    Move readMove();
    /// One of the action's keys went down this frame, or one of its pad buttons (none was held).
    static bool actionPressed(kit::ControlAction action, bool& padHeld);
    bool readPress();
    /// The buttons under this object that are shown, can be pressed and are not covered.
    const std::vector<engine::Button*>& reachableButtons();
    engine::Button* nearest(engine::Button* from, Move move);

    engine::Ref<engine::Button> focused_;
    engine::Vec3 focusedScale_{1, 1, 1};
    std::vector<engine::Button*> all_, reachable_;
    engine::Vec2 lastMouse_{-1, -1};
    bool stickHeld_ = true, padHeld_[5] = {true, true, true, true, true};
    bool keyboardMode_ = false;
    bool typing_ = false;
    int64_t typingEndedFrame_ = -1;
};

}  // namespace shell
