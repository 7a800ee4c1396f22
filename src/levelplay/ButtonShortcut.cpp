#include "levelplay/ButtonShortcut.h"

#include "kit/ControlBindings.h"
#include "platform/ads.h"
#include "platform/ui.h"

namespace levelplay {
using namespace engine;

namespace {
std::string checkAction(const std::string& name) {
    if (name.empty() || kit::ControlBindings::fromName(name) != kit::ControlAction::Count) return {};
    return "no such action \"" + name + "\" (Confirm, Back, Pause, Restart)";
}
}  // namespace

void ButtonShortcut::describe(Fields& f) {
    f("keys", keys);
    f("padButtons", padButtons);
    f("action", action, &checkAction);
}

const std::vector<Key>& ButtonShortcut::activeKeys() const {
    if (action.empty()) return keys;
    const kit::ControlAction a = kit::ControlBindings::fromName(action);
    return a == kit::ControlAction::Count ? keys : kit::ControlBindings::keys(a);
}

const std::vector<PadButton>& ButtonShortcut::activePadButtons() const {
    if (action.empty()) return padButtons;
    const kit::ControlAction a = kit::ControlBindings::fromName(action);
    return a == kit::ControlAction::Count ? padButtons : kit::ControlBindings::padButtons(a);
}

void ButtonShortcut::onEnable() {
    shownAt_ = Time::frameCount();
    // A pad button already held when the button appears (gas through a crash) is no press.
    for (PadButton b : activePadButtons()) padHeld_[static_cast<size_t>(b)] = Input::getPadButton(b);
}

bool ButtonShortcut::pressedThisFrame() {
    bool pressed = false;
    for (Key k : activeKeys()) pressed = pressed || Input::getKeyDown(k);
    for (PadButton b : activePadButtons()) {
        const bool down = Input::getPadButton(b);
        bool& held = padHeld_[static_cast<size_t>(b)];
        pressed = pressed || (down && !held);
        held = down;
    }
    return pressed;
}

bool ButtonShortcut::covered() const {
    const RectTransform* rect = getComponent<RectTransform>();
    if (!rect) return false;
    const Graphic* top = Ui::hitTest(rect->screenRect().center());
    if (!top) return false;
    for (const SceneObject* o = &top->object(); o; o = o->parent())
        if (o == &object()) return false;
    return true;
}

void ButtonShortcut::onFrame() {
    if (!pressedThisFrame() || Time::frameCount() == shownAt_) return;
    // A key presses only what a finger could reach: a panel drawn over the button takes
    // the key instead (Escape declines the revive offer, not the pause under it), and a
    // full-screen ad takes every key, even for a button still sliding in off the screen.
    if (AdNetworks::fullScreenAd() != ShownAd::None || covered()) return;
    if (Button* button = getComponent<Button>()) button->press();
}

}  // namespace levelplay
