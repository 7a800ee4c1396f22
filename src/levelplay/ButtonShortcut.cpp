#include "levelplay/ButtonShortcut.h"

#include "platform/ui.h"

namespace levelplay {
using namespace engine;

void ButtonShortcut::describe(Fields& f) {
    f("keys", keys);
    f("padButtons", padButtons);
}

void ButtonShortcut::onEnable() {
    shownAt_ = Time::frameCount();
    // A pad button already held when the button appears (gas through a crash) is no press.
    for (PadButton b : padButtons) padHeld_[static_cast<size_t>(b)] = Input::getPadButton(b);
}

bool ButtonShortcut::pressedThisFrame() {
    bool pressed = false;
    for (Key k : keys) pressed = pressed || Input::getKeyDown(k);
    for (PadButton b : padButtons) {
        const bool down = Input::getPadButton(b);
        bool& held = padHeld_[static_cast<size_t>(b)];
        pressed = pressed || (down && !held);
        held = down;
    }
    return pressed;
}

void ButtonShortcut::onFrame() {
    if (!pressedThisFrame() || Time::frameCount() == shownAt_) return;
    if (Button* button = getComponent<Button>()) button->press();
}

}  // namespace levelplay
