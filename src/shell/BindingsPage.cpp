/*
 * Fills the page with a row per action and captures new bindings for them. A click on a cell calls
 * startCapture(), onFrame() then polls through readCapture(), and cancelCapture() ends the wait
 * whether something was bound or not. While capturing_ is ControlAction::Count, no capture runs.
 * The bindings themselves are kept by ControlBindings, so refresh() must follow a change for the
 * cells to show it. A count and a frame number shared by all pages let isCapturing() answer for
 * any of them.
 */
#include "shell/BindingsPage.h"

#include <algorithm>
#include <cctype>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/world.h"

namespace shell {
using namespace engine;
using kit::ControlAction;
using kit::ControlBindings;

namespace {

// Splits the actions into two kinds. A key is unique only within its kind, so one key may both
// steer and move through a menu. Pause counts as driving and may therefore share a key with Back.
bool isDriving(ControlAction a) {
    switch (a) {
        case ControlAction::Gas: case ControlAction::Brake: case ControlAction::SteerLeft:
        case ControlAction::SteerRight: case ControlAction::Handbrake: case ControlAction::Nitro:
        case ControlAction::Horn: case ControlAction::Pause:
            return true;
        default:
            return false;
    }
}

std::string keyName(Key k) {
    switch (k) {
        case Key::UpArrow: return "Up";
        case Key::DownArrow: return "Down";
        case Key::LeftArrow: return "Left";
        case Key::RightArrow: return "Right";
        case Key::Return: return "Enter";
        case Key::Escape: return "Esc";
        case Key::LeftShift: return "L-Shift";
        case Key::RightShift: return "R-Shift";
        case Key::LeftControl: return "L-Ctrl";
        case Key::RightControl: return "R-Ctrl";
        case Key::LeftAlt: return "L-Alt";
        case Key::RightAlt: return "R-Alt";
        default: break;
    }
    std::string name = EnumNames<Key>::names[static_cast<size_t>(k)];
    // Position 0 makes this a test for the prefix alone; "Alpha1" is shown as "1".
    if (name.rfind("Alpha", 0) == 0) return name.substr(5);
    return name;
}

std::string padName(PadButton b) {
    switch (b) {
        case PadButton::LeftShoulder: return "LB";
        case PadButton::RightShoulder: return "RB";
        case PadButton::DPadUp: return "D-Up";
        case PadButton::DPadDown: return "D-Down";
        case PadButton::DPadLeft: return "D-Left";
        case PadButton::DPadRight: return "D-Right";
        default: return EnumNames<PadButton>::names[static_cast<size_t>(b)];
    }
}

template <class T, class Name>
std::string joined(const std::vector<T>& values, Name name) {
    std::string out;
    // The separator is a plain C string, so `name` has to return a std::string for the + to join
    // them.
    for (T v : values) out += (out.empty() ? "" : " / ") + name(v);
    return out.empty() ? "-" : out;
}

constexpr const char* kIdleHint = "Click a key or pad cell, then press the new key or button";

}  // namespace

// buildRows() cuts this list in half, so the eight driving actions must stay in front to fill the
// first column. bindKey() and bindPadButton() also walk it: an action left out would not give up a
// key or button bound elsewhere.
const std::vector<ControlAction>& BindingsPage::listed() {
    static const std::vector<ControlAction> order = {
        ControlAction::Gas, ControlAction::Brake, ControlAction::SteerLeft, ControlAction::SteerRight,
        ControlAction::Handbrake, ControlAction::Nitro, ControlAction::Horn, ControlAction::Pause,
        ControlAction::Confirm, ControlAction::Back, ControlAction::Restart, ControlAction::MenuUp,
        ControlAction::MenuDown, ControlAction::MenuLeft, ControlAction::MenuRight};
    return order;
}

std::string BindingsPage::keysText(const std::vector<Key>& keys) { return joined(keys, keyName); }
std::string BindingsPage::padText(const std::vector<PadButton>& buttons) { return joined(buttons, padName); }

std::string BindingsPage::actionTitle(ControlAction action) {
    const std::string name(ControlBindings::name(action));
    std::string out;
    for (char c : name) {
        // The first capital is kept and each later one starts a new lower-case word: "MenuUp"
        // becomes "Menu up". The cast is needed because isupper() is undefined for negative char
        // values.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
            out += ' ';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

// The frame test keeps this true for the rest of the frame in which a capture ended. Without it,
// the Escape that cancels could also act on a menu that runs later in that frame.
bool BindingsPage::isCapturing() { return capturingPages > 0 || lastCaptureFrame == Time::frameCount(); }

void BindingsPage::describe(Fields& f) {
    f("rows", rows);
    f("rowTemplate", rowTemplate);
    f("hint", hint);
    f("rowSpacing", rowSpacing, above(0));
    f("columnOffset", columnOffset);
}

void BindingsPage::messages(MessageTable<BindingsPage>& t) { t.on<&BindingsPage::restoreDefaults>("RestoreDefaults"); }

void BindingsPage::onCreate() { buildRows(); }

void BindingsPage::buildRows() {
    const SceneObject* original = rowTemplate.get();
    SceneObject* parent = rows.get();
    if (!original || !parent) {
        logLine("BindingsPage on ", object().name(), ": no row to copy or no place for the rows; the page stays empty");
        return;
    }
    const std::vector<ControlAction>& actions = listed();
    // Rounded up, so the first column takes the odd row: 15 actions give 8 and 7.
    const size_t perColumn = (actions.size() + 1) / 2;
    for (size_t i = 0; i < actions.size(); ++i) {
        SceneObject* row = instantiate(*original, parent);
        if (!row) continue;
        const ControlAction action = actions[i];
        row->setName("Row" + std::string(ControlBindings::name(action)));
        if (RectTransform* rt = row->getComponent<RectTransform>()) {
            const bool second = i >= perColumn;
            // The second column starts again at the top. With the default spacing, row 1 lies at
            // (-240, -46) and row 8 at (240, 0).
            rt->anchoredPosition = {second ? columnOffset : -columnOffset,
                                    -rowSpacing * static_cast<double>(second ? i - perColumn : i)};
        }
        // Shows the row even when the template itself is kept hidden.
        row->setActive(true);
        if (SceneObject* title = row->findChild("Action"))
            if (Text* text = title->getComponent<Text>()) text->text = actionTitle(action);
        // A missing cell or text leaves its reference empty, and refresh() skips it.
        Row r{action, {}, {}};
        // The listener holds a Ref rather than `this` and tests it on each click, in case the
        // button outlives the page.
        Ref<BindingsPage> self(this);
        for (bool pad : {false, true}) {
            SceneObject* cell = row->findChild(pad ? "Pad" : "Key");
            if (!cell) continue;
            if (Text* text = cell->getComponentInChildren<Text>(true)) (pad ? r.padText : r.keyText) = text;
            if (Button* button = cell->getComponent<Button>())
                button->onClick.addListener([self, action, pad](const MessageArg&) {
                    if (self) self->startCapture(action, pad);
                });
        }
        rows_.push_back(r);
    }
    refresh();
}

void BindingsPage::onEnable() {
    cancelCapture();
    // cancelCapture() returns without redrawing when nothing was waiting, so the bindings are read
    // again here.
    refresh();
}

// A page hidden in the middle of a capture must give back its count, or isCapturing() would stay
// true.
void BindingsPage::onDisable() { cancelCapture(); }

void BindingsPage::refresh() {
    for (const Row& r : rows_) {
        // When idle, capturing_ is Count, which no row has, so every cell shows its bindings.
        const bool waiting = r.action == capturing_;
        if (Text* t = r.keyText.get())
            t->text = waiting && !capturingPad_ ? "PRESS A KEY" : keysText(ControlBindings::keys(r.action));
        if (Text* t = r.padText.get())
            t->text = waiting && capturingPad_ ? "PRESS" : padText(ControlBindings::padButtons(r.action));
    }
    if (Text* t = hint.get()) {
        if (capturing_ == ControlAction::Count) {
            t->text = kIdleHint;
        } else {
            t->text = std::string("Press the new ") + (capturingPad_ ? "pad button" : "key") + " for " +
                      actionTitle(capturing_) + "  (Esc or a click cancels)";
        }
    }
}

void BindingsPage::startCapture(ControlAction action, bool pad) {
    // Counted only when coming from idle. Choosing another cell during a wait just changes the
    // target, which matches the single decrement in cancelCapture().
    if (capturing_ == ControlAction::Count) capturingPages = capturingPages + 1;
    capturing_ = action;
    capturingPad_ = pad;
    // The key or click that chose the cell is not the new binding.
    captureFrom_ = Time::frameCount() + 1;
    // Buttons already held are noted so that they count only after being released and pressed
    // again.
    for (size_t b = 0; b < padHeld_.size(); ++b) padHeld_[b] = Input::getPadButton(static_cast<PadButton>(b));
    refresh();
}

void BindingsPage::cancelCapture() {
    if (capturing_ == ControlAction::Count) return;
    // Cleared before refresh(), which would otherwise draw the prompt again.
    capturing_ = ControlAction::Count;
    capturingPages = capturingPages - 1;
    lastCaptureFrame = Time::frameCount();
    refresh();
}

// Works on a copy of each other action's keys and stores it only if the key was in it. That action
// keeps its remaining keys and may end up with none. The action's own earlier keys are all
// replaced.
void BindingsPage::bindKey(ControlAction action, Key key) {
    for (ControlAction other : listed()) {
        if (other == action || isDriving(other) != isDriving(action)) continue;
        std::vector<Key> keys = ControlBindings::keys(other);
        if (std::erase(keys, key) > 0) ControlBindings::setKeys(other, keys);
    }
    ControlBindings::setKeys(action, {key});
}

// The same exchange for pad buttons; keyboard keys are not touched.
void BindingsPage::bindPadButton(ControlAction action, PadButton button) {
    for (ControlAction other : listed()) {
        if (other == action || isDriving(other) != isDriving(action)) continue;
        std::vector<PadButton> buttons = ControlBindings::padButtons(other);
        if (std::erase(buttons, button) > 0) ControlBindings::setPadButtons(other, buttons);
    }
    ControlBindings::setPadButtons(action, {button});
}

void BindingsPage::restoreDefaults() {
    // Ends a wait first, so that no later press overwrites a restored default. The redraw this
    // causes still shows the old bindings, hence the second one after the reset.
    cancelCapture();
    ControlBindings::resetAll();
    refresh();
}

// Returns true when the wait is over, by a binding or a cancel, and false to go on waiting. Escape
// is tested before the keys, so it cannot be bound here, not even for a pad cell.
bool BindingsPage::readCapture() {
    if (Input::getKeyDown(Key::Escape) || Input::getMouseButtonDown(0)) return true;
    if (!capturingPad_) {
        // If several keys go down in one frame, the lowest in enum order wins.
        for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
            const auto key = static_cast<Key>(k);
            // F11 switches full screen whatever is bound to it.
            if (key == Key::F11 || !Input::getKeyDown(key)) continue;
            bindKey(capturing_, key);
            return true;
        }
        return false;
    }
    for (size_t b = 0; b < padHeld_.size(); ++b) {
        const bool down = Input::getPadButton(static_cast<PadButton>(b));
        const bool pressed = down && !padHeld_[b];
        // Updated on each poll, so a button held since the start becomes usable once released.
        // Returning early leaves later entries old, but startCapture() reads them all afresh.
        padHeld_[b] = down;
        if (!pressed) continue;
        bindPadButton(capturing_, static_cast<PadButton>(b));
        return true;
    }
    return false;
}

void BindingsPage::onFrame() {
    // A cell chosen in frame 100 is first polled in frame 101.
    if (capturing_ == ControlAction::Count || Time::frameCount() < captureFrom_) return;
    if (readCapture()) cancelCapture();
}

}  // namespace shell
