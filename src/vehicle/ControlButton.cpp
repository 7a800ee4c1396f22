#include "vehicle/ControlButton.h"

#include "vehicle/DrivingControls.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {
/// Held buttons shrink a little so a press shows, whichever device made it.
constexpr double kHeldScale = 0.92;
}  // namespace

void ControlButton::describe(Fields& f) {
    f("button", button);
    f("slider", slider);
    f("input", input);
    f("pressing", pressing);
}

void ControlButton::messages(MessageTable<ControlButton>& t) {
    t.on<&ControlButton::onPointerDown>("OnPointerDown");
    t.on<&ControlButton::onPointerUp>("OnPointerUp");
    t.onWithArg<&ControlButton::onPressMessage>("OnPress");
}

const VehicleSettings* ControlButton::settings() const {
    if (!settingsInstance) const_cast<ControlButton*>(this)->settingsInstance = VehicleSettings::instance();
    return settingsInstance;
}

double ControlButton::sensitivity() const {
    const VehicleSettings* s = settings();
    return s ? s->uiButtonSensitivity : 3.0;
}

double ControlButton::gravity() const {
    const VehicleSettings* s = settings();
    return s ? s->uiButtonGravity : 5.0;
}

void ControlButton::onCreate() {
    button = getComponent<Button>();
    slider = getComponent<Slider>();
    // The pointer goes down and up on the button's own object; a finger that slides off
    // still sends its up here, so a button is never left held.
    EventTrigger* trigger = getComponent<EventTrigger>();
    if (!trigger) trigger = object().addComponent<EventTrigger>();
    Ref<ControlButton> self = this;
    trigger->add(PointerEventType::PointerDown, [self](const PointerEventData&) {
        if (ControlButton* c = self.get()) c->onPointerDown();
    });
    trigger->add(PointerEventType::PointerUp, [self](const PointerEventData&) {
        if (ControlButton* c = self.get()) c->onPointerUp();
    });
}

void ControlButton::setSteppedBy(DrivingControls* controls) { steppedBy_ = controls; }

void ControlButton::onFrame() {
    if (const DrivingControls* controls = steppedBy_.get(); controls && controls->isActiveAndEnabled()) return;
    step(Time::deltaTime());
}

void ControlButton::step(double dt) {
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
        input += dt * (held ? sensitivity() : -gravity());
    }
    input = mathf::clamp01(input);
}

void ControlButton::onDisable() {
    pressing = false;
    keyPressing = false;
    input = 0;
    transform().setLocalScale({1, 1, 1});
}

}  // namespace vehicle
