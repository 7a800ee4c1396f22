/*
 * Each button stands for one steering type and shows whether that type is the stored one. A click
 * writes "ControllerType" and then has every control button found recolour itself, and each of
 * those refreshes also makes the car reload the setting. The page methods work on the button's
 * grandparent object and leave the setting alone.
 */
#include "shell/ControlTypeButton.h"

#include <vector>

#include "platform/input.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "vehicle/CarController.h"

namespace shell {
using namespace engine;

void ControlTypeButton::describe(Fields& f) {
    f("_controllerType", controllerType);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", button);
    f("defCol", chosenColor);
}

void ControlTypeButton::messages(MessageTable<ControlTypeButton>& t) {
    t.on<&ControlTypeButton::choose>("OnClick");
    t.on<&ControlTypeButton::refresh>("Check");
    t.on<&ControlTypeButton::closePage>("Apply");
    t.on<&ControlTypeButton::nextPage>("Next");
}

void ControlTypeButton::onFirstFrame() {
    // Tilt steering is offered only where something can be tilted.
    if (controllerType == ControllerType::Accelerometer && !Input::hasAccelerometer()) {
        object().setActive(false);
        return;
    }
    button = getComponent<Button>();
    // Must be read before refresh(), which may paint the image in the not-chosen colour; read
    // later, that colour would be taken for the chosen one.
    if (Graphic* image = setting_colors::imageOf(button.get())) chosenColor = image->color;
    if (!Prefs::hasKey("ControllerType")) Prefs::setInt("ControllerType", 0);
    refresh();
}

void ControlTypeButton::refresh() {
    Graphic* image = setting_colors::imageOf(button.get());
    const int stored = Prefs::getInt("ControllerType");
    // Any other stored value leaves the image as it is, though the car below still reloads.
    if (image && (stored == 0 || stored == 1)) {
        // Both sides ask "is it the keypad?": with 1 stored, the accelerometer button compares
        // false with false and is the chosen one.
        const bool chosen = (stored == 0) == (controllerType == ControllerType::Keypad);
        image->color = chosen ? chosenColor : setting_colors::kNotChosen;
    }
    // A car in the scene switches between the steering buttons and tilt from its next frame.
    if (vehicle::CarController* car = findObjectOfType<vehicle::CarController>()) car->loadControllerType();
}

void ControlTypeButton::choose() {
    Prefs::setInt("ControllerType", controllerType == ControllerType::Keypad ? 0 : 1);
    std::vector<ControlTypeButton*> buttons;
    findObjectsOfType(buttons);
    for (ControlTypeButton* b : buttons) b->refresh();
}

// Null when the button has fewer than two objects above it; both callers then do nothing.
SceneObject* ControlTypeButton::settingsPage() const {
    SceneObject* parent = object().parent();
    return parent ? parent->parent() : nullptr;
}

void ControlTypeButton::closePage() {
    if (SceneObject* page = settingsPage()) page->setActive(false);
}

void ControlTypeButton::nextPage() {
    SceneObject* page = settingsPage();
    // Child 3 is the highest index used, so four children are needed before either is touched.
    if (!page || page->childCount() < 4) return;
    page->child(3)->setActive(true);
    page->child(2)->setActive(false);
}

}  // namespace shell
