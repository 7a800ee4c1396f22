/*
 * Joins touch buttons, tilt, an on-screen wheel and keys or pad into the inputs of the player's
 * car. The first frame decides whether the component runs at all. After that each frame arranges
 * the buttons, marks those held by key, reads all of them into the input fields and hands the
 * result to the car. That order matters: a key has to be marked before its button is read, and the
 * nitrous button is adjusted to the car after the layout.
 */
#include "vehicle/VMX_MobileButtons.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_UIController.h"
#include "vehicle/VMX_UISteeringWheelController.h"

using namespace engine;

namespace {

/// Shows or hides an object only when its state differs, so nothing is re-enabled every frame.
void show(SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}
template <class T>
SceneObject* objectOf(const Ref<T>& c) {
    T* p = c.get();
    // An unset reference gives null, which show and the callers below accept, so a screen may lack
    // any of the controls.
    return p ? &p->object() : nullptr;
}

/// The most nitrous the buttons give, as a boost factor.
constexpr double kMaxBoost = 2.5;

}  // namespace

void VMX_MobileButtons::describe(Fields& f) {
    f("gasButton", gasButton);
    f("gradualGasButton", gradualGasButton);
    f("brakeButton", brakeButton);
    f("leftButton", leftButton);
    f("rightButton", rightButton);
    f("steeringWheel", steeringWheel);
    f("handbrakeButton", handbrakeButton);
    f("NOSButton", NOSButton);
    f("NOSButtonSteeringWheel", NOSButtonSteeringWheel);
    f("gearButton", gearButton);
    f("headLightsButton", headLightsButton);
    f("gasInput", gasInput);
    f("brakeInput", brakeInput);
    f("leftInput", leftInput);
    f("rightInput", rightInput);
    f("handbrakeInput", handbrakeInput);
    f("steeringWheelInput", steeringWheelInput);
    f("NOSInput", NOSInput);
    f("gyroInput", gyroInput);
}

void VMX_MobileButtons::messages(MessageTable<VMX_MobileButtons>& t) {
    t.onWithArg<&VMX_MobileButtons::SetMobileControllerMessage>("SetMobileController");
    t.onWithArg<&VMX_MobileButtons::SetQualityMessage>("SetQuality");
}

const VMX_Settings& VMX_MobileButtons::VMXSettings() const {
    // The method is const, so the cache is filled through a cast on first use; later calls return
    // the same settings.
    if (!VMXSettingsInstance) const_cast<VMX_MobileButtons*>(this)->VMXSettingsInstance = VMX_Settings::Instance();
    assert(VMXSettingsInstance && "the resource \"VMX Assets/VMX_Settings\" is missing or faulty");
    return *VMXSettingsInstance;
}

// A button that is not there counts as not pressed, which lets onFrame add buttons up without
// checks.
double VMX_MobileButtons::GetInput(const VMX_UIController* button) { return button ? button->input : 0.0; }

void VMX_MobileButtons::SetMobileController(int index) {
    using MC = VMX_Settings::MobileController;
    // Other numbers are ignored, since the cast would accept them and layout has no case for them.
    if (index < 0 || index > 2) return;
    VMXSettings().mobileController = static_cast<MC>(index);
}

void VMX_MobileButtons::SetQuality(int level) { Quality::setLevel(level, true); }

void VMX_MobileButtons::writeLengthLabel() {
    SceneObject* label = find("TD");
    Text* text = label ? label->getComponent<Text>() : nullptr;
    SceneObject* finish = findWithTag("TagMissionCompleted");
    if (!text || !finish) return;
    char buf[32];
    // The finish line's z in metres becomes kilometres with up to seven significant digits and no
    // trailing zeros: 2500 gives "2.5 Km".
    std::snprintf(buf, sizeof buf, "%.7g Km", finish->transform().position().z / 1000.0);
    text->text = buf;
}

void VMX_MobileButtons::onFirstFrame() {
    writeLengthLabel();
    if (VMXSettings().controllerType == VMX_Settings::ControllerType::Mobile) {
        // Has to be remembered before the first layout, because the tilt layout moves the brake to
        // the left button's place.
        if (SceneObject* brake = objectOf(brakeButton)) orgBrakeButtonPos = brake->transform().position();
        return;
    }
    // The keyboard (or a custom driver) owns the car's inputs: no controls on screen.
    for (SceneObject* o : {objectOf(gasButton), objectOf(gradualGasButton), objectOf(leftButton),
                           objectOf(rightButton), objectOf(brakeButton), objectOf(steeringWheel),
                           objectOf(handbrakeButton), objectOf(NOSButton), objectOf(NOSButtonSteeringWheel),
                           gearButton.get(), objectOf(headLightsButton)})
        show(o, false);
    // Once disabled, onFrame no longer runs, so the idle buttons cannot overwrite the car's inputs
    // with zeros.
    setEnabled(false);
}

// Runs every frame, so a change of mobileController takes effect on the next one. Each case sets
// the visibility of the wheel and the side buttons and leaves a tilt value only in the Gyro case.
void VMX_MobileButtons::layout() {
    using MC = VMX_Settings::MobileController;
    const VMX_Settings& settings = VMXSettings();
    SceneObject* wheel = objectOf(steeringWheel);
    SceneObject* nos = objectOf(NOSButton);
    SceneObject* left = objectOf(leftButton);
    SceneObject* right = objectOf(rightButton);
    SceneObject* brake = objectOf(brakeButton);
    switch (settings.mobileController) {
        case MC::TouchScreen:
            gyroInput = 0;
            show(wheel, false);
            show(nos, true);
            // A hidden left button means another layout was in use until now; only then does the
            // brake go back to its own place.
            if (left && !left->activeSelf()) {
                if (brake) brake->transform().setPosition(orgBrakeButtonPos);
                left->setActive(true);
            }
            show(right, true);
            break;
        case MC::Gyro:
            gyroInput = Input::acceleration().x * settings.gyroSensitivity;
            // Steering needs no buttons here, so the brake takes the left button's place. Hiding
            // that button does not lose its position.
            if (brake && left) brake->transform().setPosition(left->transform().position());
            show(wheel, false);
            show(nos, true);
            show(left, false);
            show(right, false);
            break;
        case MC::SteeringWheel:
            gyroInput = 0;
            // The hidden wheel marks the change into this layout, as the left button does for
            // touch, and brings the brake back from the tilt position.
            if (wheel && !wheel->activeSelf()) {
                wheel->setActive(true);
                if (brake) brake->transform().setPosition(orgBrakeButtonPos);
            }
            show(nos, false);
            show(left, false);
            show(right, false);
            break;
    }
}

void VMX_MobileButtons::pressFromKeys() {
    const VMX_Settings& settings = VMXSettings();
    // The same axes and keys the keyboard driver reads: W/S, A/D, the arrows, the left
    // stick and the triggers; nitrous and horn on their keys and on X and Y of a pad.
    const double vertical = Input::getAxisRaw(settings.verticalInput);
    const double horizontal = Input::getAxisRaw(settings.horizontalInput);
    auto hold = [](const Ref<VMX_UIController>& b, bool held) {
        // Writes false as well as true, so letting go of a key releases the button. This flag is
        // separate from the input value that GetInput reads.
        if (VMX_UIController* c = b.get()) c->keyPressing = held;
    };
    // An axis counts as pressed only from the threshold on, so small stick movements press
    // nothing.
    hold(gasButton, vertical >= kPadThreshold || Input::getPadButton(PadButton::A));
    hold(brakeButton, vertical <= -kPadThreshold || Input::getPadButton(PadButton::B));
    hold(leftButton, horizontal <= -kPadThreshold || Input::getPadButton(PadButton::DPadLeft));
    hold(rightButton, horizontal >= kPadThreshold || Input::getPadButton(PadButton::DPadRight));
    hold(handbrakeButton, Input::getKey(settings.handbrakeKB));
    const bool nitrous = Input::getKey(settings.boostKB) || Input::getPadButton(PadButton::X) ||
                         Input::getPadButton(PadButton::RightShoulder);
    // Both nitrous buttons are marked because the layouts show different ones; the clamp in
    // onFrame keeps two presses from giving more than one.
    hold(NOSButton, nitrous);
    hold(NOSButtonSteeringWheel, nitrous);
    hold(headLightsButton, Input::getKey(settings.highBeamHeadlightsKB) || Input::getPadButton(PadButton::Y));
}

// Overwrites the car's inputs completely, so it may be called only for a car that no other driver
// controls.
void VMX_MobileButtons::feed(VMX_CarControllerV3& car) {
    // At rest NOSInput is 1 and adds nothing. Gas 0.5 with NOSInput 1.25 gives 0.75, while
    // NOSInput 2.5 reaches 1 without the gas button.
    car.gasInput = mathf::clamp01(gasInput + NOSInput - 1);  // full nitrous is full gas too
    car.brakeInput = brakeInput;
    // Not clamped: right plus tilt or the wheel may add up beyond 1, and the car takes the sum.
    car.steerInput = (rightInput - leftInput) + steeringWheelInput + gyroInput;
    car.handbrakeInput = handbrakeInput;
    car.boostInput = NOSInput;
    const VMX_UIController* horn = headLightsButton.get();
    // Set every frame, so the high beam is on only while the button is held; without a button it
    // stays off.
    car.highBeamHeadLightsOn = horn && horn->isHeld();
}

void VMX_MobileButtons::onFrame() {
    // Once more on the first frame: the level dressing moves the finish line to the level's
    // distance before its own first frame, which may come after this component's.
    if (!lengthWritten_) {
        writeLengthLabel();
        lengthWritten_ = true;
    }
    layout();
    pressFromKeys();

    // The sum of both gas buttons may exceed 1; feed limits it.
    gasInput = GetInput(gasButton.get()) + GetInput(gradualGasButton.get());
    brakeInput = GetInput(brakeButton.get());
    leftInput = GetInput(leftButton.get());
    rightInput = GetInput(rightButton.get());
    handbrakeInput = GetInput(handbrakeButton.get());
    // No press gives 0, raised to 1 for no boost; 0.5 gives 1.25; both buttons full give 5, cut to
    // 2.5.
    NOSInput = std::clamp((GetInput(NOSButton.get()) + GetInput(NOSButtonSteeringWheel.get())) * kMaxBoost, 1.0,
                          kMaxBoost);
    // Without a wheel the field keeps its previous value and is still added to the steering.
    if (const VMX_UISteeringWheelController* wheel = steeringWheel.get()) steeringWheelInput = wheel->input;

    VMX_SceneManager* manager = VMX_SceneManager::Instance();
    VMX_CarControllerV3* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    // Before a player car is registered, the buttons are still arranged and read, but nothing is
    // handed on.
    if (!car) return;
    // After the layout rules: a car with nitrous always shows its button, one without never does.
    if (SceneObject* nos = objectOf(NOSButton); nos && nos->activeSelf() != car->useNOS) nos->setActive(car->useNOS);
    // A locked car or one with an external controller keeps the inputs it has.
    if (car->canControl && !car->externalController) feed(*car);
}
