/*
 * Moves a focus between a menu's buttons by keys, pad or stick and presses the focused one. Each
 * frame onFrame polls the input, gives up if something else owns the keys, drops a focus that
 * became unusable, and then focuses, moves or presses. keyboardMode_ records that keys are in use
 * and ends when the mouse moves. The held states carry over between frames and turn pad and stick
 * positions into single steps.
 */
#include "shell/MenuFocus.h"

#include <cmath>

#include "kit/ControlBindings.h"
#include "platform/ads.h"
#include "shell/BindingsPage.h"
#include "shell/GameServicesScreen.h"
#include "shell/SplashScreen.h"

namespace shell {
using namespace engine;

namespace {
constexpr double kStickPress = 0.6;  // stick travel that counts as a step

Vec2 centreOf(const Button& b) {
    const RectTransform* rt = b.getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : Vec2{};
}
}  // namespace

// The old button gets its scale back before the new one's scale is saved, so focusing the same
// button twice does not compound: a scale of 1 goes to 1.08, back to 1 and to 1.08 again.
void MenuFocus::focus(Button* button) {
    if (Button* old = focused_.get()) {
        old->focused = false;
        old->transform().setLocalScale(focusedScale_);
    }
    focused_ = button;
    if (!button) return;
    button->focused = true;
    focusedScale_ = button->transform().localScale();
    button->transform().setLocalScale(focusedScale_ * focusScale);
}

void MenuFocus::onDisable() { focus(nullptr); }

void MenuFocus::setTyping(bool typing) {
    if (typing == typing_) return;
    typing_ = typing;
    if (typing) focus(nullptr);
    else typingEndedFrame_ = Time::frameCount();
}

bool MenuFocus::actionPressed(kit::ControlAction action, bool& padHeld) {
    bool pressed = false;
    for (Key k : kit::ControlBindings::keys(action)) pressed = pressed || Input::getKeyDown(k);
    bool pad = false;
    for (PadButton b : kit::ControlBindings::padButtons(action)) pad = pad || Input::getPadButton(b);
    // Pad buttons count only when none of the action's buttons was held at the last poll, so a
    // second one pressed while the first is down adds nothing.
    pressed = pressed || (pad && !padHeld);
    padHeld = pad;
    return pressed;
}

MenuFocus::Move MenuFocus::readMove() {
    Move move = Move::None;
    const kit::ControlAction actions[] = {kit::ControlAction::MenuLeft, kit::ControlAction::MenuRight,
                                          kit::ControlAction::MenuUp, kit::ControlAction::MenuDown};
    // actionPressed stands first in the condition so that padHeld_ is updated for all four
    // directions even after a move is found. The cast relies on Move listing Left, Right, Up, Down
    // from 1 in the order of actions.
    for (int i = 0; i < 4; ++i)
        if (actionPressed(actions[i], padHeld_[i]) && move == Move::None) move = static_cast<Move>(i + 1);
    const double x = Input::getPadAxis(PadAxis::LeftX), y = Input::getPadAxis(PadAxis::LeftY);
    const bool stick = std::abs(x) > kStickPress || std::abs(y) > kStickPress;
    // One push gives one step: both axes must come back to 0.6 or less before the stick counts
    // again. Keys and pad buttons take precedence.
    if (stick && !stickHeld_ && move == Move::None) {
        if (std::abs(x) > std::abs(y)) move = x < 0 ? Move::Left : Move::Right;
        else move = y > 0 ? Move::Up : Move::Down;
    }
    stickHeld_ = stick;
    return move;
}

// Slot 4 of padHeld_ belongs to Confirm; slots 0 to 3 are the directions.
bool MenuFocus::readPress() { return actionPressed(kit::ControlAction::Confirm, padHeld_[4]); }

// The result is a member vector that the next call clears and refills, so it should not be kept
// across calls.
const std::vector<Button*>& MenuFocus::reachableButtons() {
    all_.clear();
    reachable_.clear();
    object().getComponentsInChildren<Button>(all_);
    for (Button* b : all_) {
        if (!b->isActiveAndEnabled() || !b->isInteractable()) continue;
        // Reachable when the pointer at its centre would land on it (not covered).
        Graphic* hit = Ui::hitTest(centreOf(*b));
        // The hit may be a label or picture inside the button, hence the search upwards for the
        // owning Button.
        if (hit && hit->getComponentInParent<Button>() == b) reachable_.push_back(b);
    }
    return reachable_;
}

// Picks the button with the lowest score in the move's direction, where sideways distance counts
// double. For a move right, a button 100 across and 40 lower scores 180 and loses to one 150
// straight across. With no candidate the focus stays on from.
Button* MenuFocus::nearest(Button* from, Move move) {
    const auto& buttons = reachableButtons();
    if (buttons.empty()) return nullptr;
    if (!from) return buttons.front();
    const Vec2 c = centreOf(*from);
    Button* best = nullptr;
    double bestScore = 0;
    for (Button* b : buttons) {
        if (b == from) continue;
        const Vec2 d = centreOf(*b) - c;
        double along = 0, across = 0;
        switch (move) {
            case Move::Left: along = -d.x, across = d.y; break;
            case Move::Right: along = d.x, across = d.y; break;
            case Move::Up: along = d.y, across = d.x; break;
            case Move::Down: along = -d.y, across = d.x; break;
            case Move::None: return from;
        }
        // Leaves out buttons behind the current one or level with it along the direction of the
        // move.
        if (along <= 1) continue;
        const double score = along + 2 * std::abs(across);
        if (!best || score < bestScore) best = b, bestScore = score;
    }
    return best ? best : from;
}

void MenuFocus::onFrame() {
    const Vec2 mouse = Input::mousePosition();
    const bool mouseMoved = mouse.x != lastMouse_.x || mouse.y != lastMouse_.y;
    lastMouse_ = mouse;
    if (mouseMoved && keyboardMode_) {
        keyboardMode_ = false;
        focus(nullptr);
    }
    // Input is read before the early returns so the held states stay current under a splash or ad;
    // otherwise a pad button held while it closes would count as a new press.
    const Move move = readMove();
    const bool press = readPress();
    // Nothing of the menu takes keys under the splash or a full-screen ad, nor while a text
    // field takes them or a binding waits for its new key (that key is the binding's).
    if (SplashScreen::isShowing() || AdNetworks::fullScreenAd() != ShownAd::None || GameServicesScreen::isShowing() ||
        BindingsPage::isCapturing())
        return;
    if (fieldHasKeys()) return;

    Button* current = focused_.get();
    const bool lost = current && (!current->isActiveAndEnabled() || !current->isInteractable());
    if (lost) {
        focus(nullptr);
        current = nullptr;
    }
    // The last condition lets a frame without input through when keys are in use but the focus was
    // lost, so a new button gets it at once.
    if (move == Move::None && !press && !(keyboardMode_ && !current)) return;
    keyboardMode_ = true;
    if (!current) {
        // The first key (or a panel that took the focused button away) focuses the screen's first button.
        const auto& buttons = reachableButtons();
        if (buttons.empty()) return;
        focus(buttons.front());
        // The key that brings up the focus does nothing else; a confirm key presses a button only
        // from the next press on.
        return;
    }
    if (move != Move::None) {
        if (Button* next = nearest(current, move); next != current) focus(next);
        // A move wins over a press made in the same frame.
        return;
    }
    if (press) current->press();
}

}  // namespace shell
