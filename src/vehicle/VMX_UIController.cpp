#include "vehicle/VMX_UIController.h"

#include "vehicle/VMX_Settings.h"

using namespace engine;

namespace {
/// Held buttons shrink a little so a press shows, whichever device made it.
constexpr double kHeldScale = 0.92;
}  // namespace

void VMX_UIController::describe(Fields& f) {
    f("button", button);
    f("slider", slider);
    f("input", input);
    f("pressing", pressing);
}

void VMX_UIController::messages(MessageTable<VMX_UIController>& t) {
    t.on<&VMX_UIController::OnPointerDown>("OnPointerDown");
    t.on<&VMX_UIController::OnPointerUp>("OnPointerUp");
    t.onWithArg<&VMX_UIController::OnPressMessage>("OnPress");
}

const VMX_Settings* VMX_UIController::settings() const {
    if (!VMXSettingsInstance) const_cast<VMX_UIController*>(this)->VMXSettingsInstance = VMX_Settings::Instance();
    return VMXSettingsInstance;
}

double VMX_UIController::sensitivity() const {
    const VMX_Settings* s = settings();
    return s ? s->UIButtonSensitivity : 3.0;
}

double VMX_UIController::gravity() const {
    const VMX_Settings* s = settings();
    return s ? s->UIButtonGravity : 5.0;
}

void VMX_UIController::onCreate() {
    button = getComponent<Button>();
    slider = getComponent<Slider>();
    // The pointer goes down and up on the button's own object; a finger that slides off
    // still sends its up here, so a button is never left held.
    EventTrigger* trigger = getComponent<EventTrigger>();
    if (!trigger) trigger = object().addComponent<EventTrigger>();
    Ref<VMX_UIController> self = this;
    trigger->add(PointerEventType::PointerDown, [self](const PointerEventData&) {
        if (VMX_UIController* c = self.get()) c->OnPointerDown();
    });
    trigger->add(PointerEventType::PointerUp, [self](const PointerEventData&) {
        if (VMX_UIController* c = self.get()) c->OnPointerUp();
    });
}

void VMX_UIController::onFrame() {
    Button* b = button.get();
    Slider* s = slider.get();
    const bool held = isHeld();
    transform().setLocalScale(Vec3{1, 1, 1} * (held ? kHeldScale : 1.0));
    if (b && !b->isInteractable()) {
        input = 0;
        pressing = false;
        return;
    }
    if (s && !s->isInteractable()) {
        input = 0;
        pressing = false;
        s->setValue(0);
        return;
    }
    if (s) {
        // A key holds a slider at its full value; a finger at the value it dragged to.
        input = pressing ? s->value() : (keyPressing ? 1.0 : 0.0);
        s->setValue(input);  // the slider springs back to 0 on release
    } else {
        input += Time::deltaTime() * (held ? sensitivity() : -gravity());
    }
    input = mathf::clamp01(input);
}

void VMX_UIController::onDisable() {
    pressing = false;
    keyPressing = false;
    input = 0;
    transform().setLocalScale({1, 1, 1});
}
