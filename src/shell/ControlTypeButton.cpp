#include "shell/ControlTypeButton.h"

#include <vector>

#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "vehicle/CarController.h"

namespace shell {
using namespace engine;

void ControlTypeButton::describe(Fields& f) {
    f("_controllerType", _controllerType);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", sprite);
    f("defCol", defCol);
}

void ControlTypeButton::messages(MessageTable<ControlTypeButton>& t) {
    t.on<&ControlTypeButton::OnClick>("OnClick");
    t.on<&ControlTypeButton::Check>("Check");
    t.on<&ControlTypeButton::Apply>("Apply");
    t.on<&ControlTypeButton::Next>("Next");
}

void ControlTypeButton::onFirstFrame() {
    sprite = getComponent<Button>();
    if (Graphic* image = setting_colors::imageOf(sprite.get())) defCol = image->color;
    if (!Prefs::hasKey("ControllerType")) Prefs::setInt("ControllerType", 0);
    Check();
}

void ControlTypeButton::Check() {
    Graphic* image = setting_colors::imageOf(sprite.get());
    const int stored = Prefs::getInt("ControllerType");
    if (image && (stored == 0 || stored == 1)) {
        const bool chosen = (stored == 0) == (_controllerType == controllerType::keypad);
        image->color = chosen ? defCol : setting_colors::kNotChosen;
    }
    // A car in the scene switches between the steering buttons and tilt from its next frame.
    if (vehicle::CarController* car = findObjectOfType<vehicle::CarController>()) car->loadControllerType();
}

void ControlTypeButton::OnClick() {
    Prefs::setInt("ControllerType", _controllerType == controllerType::keypad ? 0 : 1);
    std::vector<ControlTypeButton*> buttons;
    findObjectsOfType(buttons);
    for (ControlTypeButton* b : buttons) b->Check();
}

SceneObject* ControlTypeButton::Page() const {
    SceneObject* parent = object().parent();
    return parent ? parent->parent() : nullptr;
}

void ControlTypeButton::Apply() {
    if (SceneObject* page = Page()) page->setActive(false);
}

void ControlTypeButton::Next() {
    SceneObject* page = Page();
    if (!page || page->childCount() < 4) return;
    page->child(3)->setActive(true);
    page->child(2)->setActive(false);
}

}  // namespace shell
