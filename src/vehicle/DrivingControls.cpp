#include "vehicle/DrivingControls.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "kit/ControlBindings.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/ControlButton.h"
#include "vehicle/DragSteeringWheel.h"

namespace vehicle {
using namespace engine;

namespace {

/// Shows or hides an object only when its state differs, so nothing is re-enabled every frame.
void show(SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}
template <class T>
SceneObject* objectOf(const Ref<T>& c) {
    T* p = c.get();
    return p ? &p->object() : nullptr;
}

/// The most nitrous the buttons give, as a boost factor.
constexpr double kMaxBoost = 2.5;

}  // namespace

void DrivingControls::describe(Fields& f) {
    f("gasButton", gasButton);
    f("gradualGasButton", gradualGasButton);
    f("brakeButton", brakeButton);
    f("leftButton", leftButton);
    f("rightButton", rightButton);
    f("steeringWheel", steeringWheel);
    f("handbrakeButton", handbrakeButton);
    f("NOSButton", nitrousButton);
    f("NOSButtonSteeringWheel", nitrousButtonSteeringWheel);
    f("gearButton", gearButton);
    f("headLightsButton", headLightsButton);
    f("gasInput", gasInput);
    f("brakeInput", brakeInput);
    f("leftInput", leftInput);
    f("rightInput", rightInput);
    f("handbrakeInput", handbrakeInput);
    f("steeringWheelInput", steeringWheelInput);
    f("NOSInput", nitrousInput);
    f("gyroInput", gyroInput);
}

void DrivingControls::messages(MessageTable<DrivingControls>& t) {
    t.onWithArg<&DrivingControls::setMobileControllerMessage>("SetMobileController");
    t.onWithArg<&DrivingControls::setQualityMessage>("SetQuality");
}

const VehicleSettings& DrivingControls::settings() const {
    if (!settingsInstance) const_cast<DrivingControls*>(this)->settingsInstance = VehicleSettings::instance();
    assert(settingsInstance && "the resource \"VMX Assets/VMX_Settings\" is missing or faulty");
    return *settingsInstance;
}

double DrivingControls::inputOf(const ControlButton* button) { return button ? button->input : 0.0; }

void DrivingControls::setMobileController(int index) {
    using MC = VehicleSettings::MobileController;
    if (index < 0 || index > 2) return;
    settings().mobileController = static_cast<MC>(index);
}

void DrivingControls::setQuality(int level) { Quality::setLevel(level, true); }

void DrivingControls::writeLengthLabel() {
    SceneObject* label = find("TD");
    Text* text = label ? label->getComponent<Text>() : nullptr;
    SceneObject* finish = findWithTag("TagMissionCompleted");
    if (!text || !finish) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g Km", finish->transform().position().z / 1000.0);
    text->text = buf;
}

std::array<ControlButton*, 9> DrivingControls::buttons() const {
    return {gasButton.get(),   gradualGasButton.get(), brakeButton.get(),   leftButton.get(),
            rightButton.get(), handbrakeButton.get(),  nitrousButton.get(), nitrousButtonSteeringWheel.get(),
            headLightsButton.get()};
}

void DrivingControls::stepButtons() {
    const double dt = Time::deltaTime();
    const std::array<ControlButton*, 9> all = buttons();
    for (size_t i = 0; i < all.size(); ++i) {
        ControlButton* b = all[i];
        // A button wired to two roles still ramps once a frame.
        if (!b || !b->isActiveAndEnabled() || std::find(all.begin(), all.begin() + i, b) != all.begin() + i) continue;
        b->step(dt);
    }
}

void DrivingControls::onFirstFrame() {
    writeLengthLabel();
    if (settings().controllerType == VehicleSettings::ControllerType::Mobile) {
        // The buttons change with the keys this component reads, in the same frame, so a
        // press reaches the car's next physics step; a button stepping itself could run first.
        for (ControlButton* b : buttons())
            if (b) b->setSteppedBy(this);
        if (SceneObject* brake = objectOf(brakeButton)) brakeButtonStartPosition = brake->transform().position();
        return;
    }
    // The keyboard (or a custom driver) owns the car's inputs: no controls on screen.
    for (SceneObject* o : {objectOf(gasButton), objectOf(gradualGasButton), objectOf(leftButton),
                           objectOf(rightButton), objectOf(brakeButton), objectOf(steeringWheel),
                           objectOf(handbrakeButton), objectOf(nitrousButton), objectOf(nitrousButtonSteeringWheel),
                           gearButton.get(), objectOf(headLightsButton)})
        show(o, false);
    setEnabled(false);
}

void DrivingControls::layout() {
    using MC = VehicleSettings::MobileController;
    const VehicleSettings& shared = settings();
    SceneObject* wheel = objectOf(steeringWheel);
    SceneObject* nos = objectOf(nitrousButton);
    SceneObject* left = objectOf(leftButton);
    SceneObject* right = objectOf(rightButton);
    SceneObject* brake = objectOf(brakeButton);
    switch (shared.mobileController) {
        case MC::TouchScreen:
            gyroInput = 0;
            show(wheel, false);
            show(nos, true);
            if (left && !left->activeSelf()) {
                if (brake) brake->transform().setPosition(brakeButtonStartPosition);
                left->setActive(true);
            }
            show(right, true);
            break;
        case MC::Gyro:
            gyroInput = Input::acceleration().x * shared.gyroSensitivity;
            if (brake && left) brake->transform().setPosition(left->transform().position());
            show(wheel, false);
            show(nos, true);
            show(left, false);
            show(right, false);
            break;
        case MC::SteeringWheel:
            gyroInput = 0;
            if (wheel && !wheel->activeSelf()) {
                wheel->setActive(true);
                if (brake) brake->transform().setPosition(brakeButtonStartPosition);
            }
            show(nos, false);
            show(left, false);
            show(right, false);
            break;
    }
}

void DrivingControls::pressFromKeys() {
    using kit::ControlAction;
    using kit::ControlBindings;
    // The player's bound keys and pad buttons, and the left stick and triggers of a pad.
    double stickV = Input::getPadAxis(PadAxis::LeftY);
    const double triggers = Input::getPadAxis(PadAxis::RightTrigger) - Input::getPadAxis(PadAxis::LeftTrigger);
    if (std::abs(triggers) > std::abs(stickV)) stickV = triggers;
    const double stickH = Input::getPadAxis(PadAxis::LeftX);
    bool driving = false;
    auto hold = [&driving](const Ref<ControlButton>& b, bool held) {
        driving = driving || held;
        if (ControlButton* c = b.get()) c->keyPressing = held;
    };
    hold(gasButton, ControlBindings::held(ControlAction::Gas) || stickV >= kPadThreshold);
    hold(brakeButton, ControlBindings::held(ControlAction::Brake) || stickV <= -kPadThreshold);
    hold(leftButton, ControlBindings::held(ControlAction::SteerLeft) || stickH <= -kPadThreshold);
    hold(rightButton, ControlBindings::held(ControlAction::SteerRight) || stickH >= kPadThreshold);
    hold(handbrakeButton, ControlBindings::held(ControlAction::Handbrake));
    const bool nitrous = ControlBindings::held(ControlAction::Nitro);
    hold(nitrousButton, nitrous);
    hold(nitrousButtonSteeringWheel, nitrous);
    hold(headLightsButton, ControlBindings::held(ControlAction::Horn));

    // The pedals and arrows take the bottom of the screen: once a key or pad drives they
    // hide, and a finger on the screen brings them back unless the player hid them for good.
    if (driving || touchControlsHiddenByPlayer()) setTouchControlsShown(false);
    else if (Input::touchCount() > 0) setTouchControlsShown(true);
}

bool DrivingControls::touchControlsHiddenByPlayer() {
    // Asked every frame; a read is a query of the saved game, so it is read again only after
    // something was saved.
    static uint64_t readAt = 0;
    static bool hidden = false;
    static bool read = false;
    if (!read || Prefs::revision() != readAt) {
        readAt = Prefs::revision();
        hidden = Prefs::getInt(kHideTouchControlsKey, 0) == 1;
        read = true;
    }
    return hidden;
}

void DrivingControls::setTouchControlsShown(bool shown) {
    if (touchControlsShown_ == shown) return;
    touchControlsShown_ = shown;
    // Drawn or not, the buttons stay active: they still ramp and carry the keys' presses.
    std::vector<Graphic*> graphics;
    for (SceneObject* o : {objectOf(gasButton), objectOf(gradualGasButton), objectOf(leftButton),
                           objectOf(rightButton), objectOf(brakeButton), objectOf(steeringWheel),
                           objectOf(handbrakeButton), objectOf(nitrousButton), objectOf(nitrousButtonSteeringWheel),
                           objectOf(headLightsButton)}) {
        if (!o) continue;
        graphics.clear();
        o->getComponentsInChildren(graphics, true);
        for (Graphic* g : graphics) g->setEnabled(shown);
    }
}

void DrivingControls::feed(CarController& car) {
    car.gasInput = mathf::clamp01(gasInput + nitrousInput - 1);  // full nitrous is full gas too
    car.brakeInput = brakeInput;
    // Not clamped: right plus tilt or the wheel may add up beyond 1, and the car takes the sum.
    car.steerInput = (rightInput - leftInput) + steeringWheelInput + gyroInput;
    car.handbrakeInput = handbrakeInput;
    car.boostInput = nitrousInput;
    const ControlButton* horn = headLightsButton.get();
    car.highBeamHeadLightsOn = horn && horn->isHeld();
}

void DrivingControls::onFrame() {
    // Once more on the first frame: the level dressing moves the finish line to the level's
    // distance before its own first frame, which may come after this component's.
    if (!lengthWritten_) {
        writeLengthLabel();
        lengthWritten_ = true;
    }
    layout();
    pressFromKeys();
    stepButtons();

    gasInput = inputOf(gasButton.get()) + inputOf(gradualGasButton.get());
    brakeInput = inputOf(brakeButton.get());
    leftInput = inputOf(leftButton.get());
    rightInput = inputOf(rightButton.get());
    handbrakeInput = inputOf(handbrakeButton.get());
    nitrousInput = std::clamp((inputOf(nitrousButton.get()) + inputOf(nitrousButtonSteeringWheel.get())) * kMaxBoost, 1.0,
                          kMaxBoost);
    if (const DragSteeringWheel* wheel = steeringWheel.get()) steeringWheelInput = wheel->input;

    VehicleSceneManager* manager = VehicleSceneManager::instance();
    CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    if (!car) return;
    // After the layout rules: a car with nitrous always shows its button, one without never does.
    if (SceneObject* nos = objectOf(nitrousButton); nos && nos->activeSelf() != car->tuning.useNitrous) nos->setActive(car->tuning.useNitrous);
    if (car->canControl && !car->externalController) feed(*car);
}

}  // namespace vehicle
