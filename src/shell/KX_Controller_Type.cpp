/*
 * A settings button for one steering choice, kept in the "ControllerType" key as 0 for keypad and
 * 1 for the other type. OnClick writes the key and then runs Check on each such button found in
 * the scene, so the one chosen before loses its colour too.
 */
#include "shell/KX_Controller_Type.h"

#include <vector>

#include "platform/prefs.h"
#include "shell/KX_ButtonColors.h"
#include "vehicle/VMX_CarControllerV3.h"

using namespace engine;

void KX_Controller_Type::describe(Fields& f) {
    f("_controllerType", _controllerType);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", sprite);
    f("defCol", defCol);
}

void KX_Controller_Type::messages(MessageTable<KX_Controller_Type>& t) {
    t.on<&KX_Controller_Type::OnClick>("OnClick");
    t.on<&KX_Controller_Type::Check>("Check");
    t.on<&KX_Controller_Type::Apply>("Apply");
    t.on<&KX_Controller_Type::Next>("Next");
}

void KX_Controller_Type::onFirstFrame() {
    sprite = getComponent<Button>();
    // Has to come before Check, which may paint kNotChosen over the image and so lose the original
    // colour.
    if (Graphic* image = kx_buttons::imageOf(sprite.get())) defCol = image->color;
    if (!Prefs::hasKey("ControllerType")) Prefs::setInt("ControllerType", 0);
    Check();
}

void KX_Controller_Type::Check() {
    Graphic* image = kx_buttons::imageOf(sprite.get());
    const int stored = Prefs::getInt("ControllerType");
    if (image && (stored == 0 || stored == 1)) {
        // Chosen when both tests agree: a stored 1 on a keypad button gives false == true, not
        // chosen, while on the other button it gives false == false, chosen.
        const bool chosen = (stored == 0) == (_controllerType == controllerType::keypad);
        image->color = chosen ? defCol : kx_buttons::kNotChosen;
    }
    // A car in the scene switches between the steering buttons and tilt from its next frame.
    if (VMX_CarControllerV3* car = findObjectOfType<VMX_CarControllerV3>()) car->GetControllerType();
}

void KX_Controller_Type::OnClick() {
    Prefs::setInt("ControllerType", _controllerType == controllerType::keypad ? 0 : 1);
    std::vector<KX_Controller_Type*> buttons;
    findObjectsOfType(buttons);
    for (KX_Controller_Type* b : buttons) b->Check();
}

// The page is the grandparent of this button, so moving the button to another depth changes what
// Apply and Next act on.
SceneObject* KX_Controller_Type::Page() const {
    SceneObject* parent = object().parent();
    return parent ? parent->parent() : nullptr;
}

void KX_Controller_Type::Apply() {
    if (SceneObject* page = Page()) page->setActive(false);
}

void KX_Controller_Type::Next() {
    SceneObject* page = Page();
    // Child 3 is used below, so the page needs at least four children; with fewer nothing is
    // switched.
    if (!page || page->childCount() < 4) return;
    page->child(3)->setActive(true);
    page->child(2)->setActive(false);
}
