/*
 * Turns touches on a wheel image into a steering value. The event handlers made in setUp just
 * record whether the wheel is held and where the finger is; once a frame control turns that into
 * steeringWheelAngle, or springs the angle back after release, and rotates the image. onFrame then
 * scales the angle into input, which DrivingControls reads and adds to the car's steering. The
 * angle builds up from the change in touch direction between frames, so it can pass the 180
 * degrees that angleFromUp can express.
 */
#include "vehicle/DragSteeringWheel.h"

#include <cfenv>
#include <cmath>

#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

void DragSteeringWheel::describe(Fields& f) {
    f("steeringWheelObject", steeringWheelObject);
    f("input", input);
    f("steeringWheelAngle", steeringWheelAngle);
    f("steeringWheelMaximumsteerAngle", steeringWheelMaximumSteerAngle);
    f("steeringWheelResetPosSpeed", steeringWheelResetPosSpeed);
    f("steeringWheelCenterDeadZoneRadius", steeringWheelCenterDeadZoneRadius);
    f("steeringWheelTempAngle", steeringWheelTempAngle);
    f("steeringWheelNewAngle", steeringWheelNewAngle);
    f("steeringWheelPressed", steeringWheelPressed);
}

double DragSteeringWheel::angleFromUp(Vec2 v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    // A touch right on the centre has no direction; 0 avoids dividing by zero.
    if (len < 1e-9) return 0;
    // The result has no side: (1, 0) and (-1, 0) both give 90, so control must look at x to tell
    // left from right. The clamp keeps rounding from pushing the cosine past 1, where acos gives
    // NaN.
    return std::acos(std::clamp(v.y / len, -1.0, 1.0)) * kRad2Deg;
}

double DragSteeringWheel::inputFor(double angle, double limit) {
    // No turn range means no steering, and no division by zero. Otherwise 100 of 270 degrees gives
    // 0.37.
    if (limit == 0) return 0;
    // nearbyint under the default rounding mode sends halves to the even hundredth.
    return std::nearbyint(angle / limit * 100.0) / 100.0;
}

void DragSteeringWheel::onCreate() { steeringWheelTexture = getComponent<Image>(); }

// onFrame calls this while steeringWheelRect is empty; once that is filled, the handlers are not
// added again.
void DragSteeringWheel::setUp() {
    Image* image = steeringWheelTexture.get();
    if (!image) return;
    steeringWheelObject = &image->object();
    steeringWheelRect = image->getComponent<RectTransform>();
    steeringWheelCanvasGroup = image->getComponent<CanvasGroup>();
    if (RectTransform* rect = steeringWheelRect.get()) steeringWheelCenter = rect->screenPosition();
    EventTrigger* trigger = image->getComponent<EventTrigger>();
    if (!trigger) trigger = image->object().addComponent<EventTrigger>();
    eventTrigger = trigger;
    Ref<DragSteeringWheel> self = this;
    trigger->add(PointerEventType::PointerDown, [self](const PointerEventData& e) {
        DragSteeringWheel* w = self.get();
        if (!w) return;
        w->steeringWheelPressed = true;
        w->steeringWheelTouchPos = e.position;
        // Starts from the finger's own direction, so the first frame of a press measures no turn
        // and the wheel does not jump to the finger.
        w->steeringWheelTempAngle = angleFromUp(e.position - w->steeringWheelCenter);
    });
    trigger->add(PointerEventType::Drag, [self](const PointerEventData& e) {
        if (DragSteeringWheel* w = self.get()) w->steeringWheelTouchPos = e.position;
    });
    // A finger lifted without dragging sends no end of drag: its up releases the wheel too,
    // or a tap would hold the wheel where it stood for good.
    auto release = [self](const PointerEventData&) {
        if (DragSteeringWheel* w = self.get()) w->steeringWheelPressed = false;
    };
    trigger->add(PointerEventType::EndDrag, release);
    trigger->add(PointerEventType::PointerUp, release);
}

void DragSteeringWheel::control() {
    SceneObject* wheel = steeringWheelObject.get();
    RectTransform* rect = steeringWheelRect.get();
    if (!steeringWheelCanvasGroup.get() || !rect) {
        if (wheel) wheel->setActive(false);
        return;
    }
    if (wheel && !wheel->activeSelf()) wheel->setActive(true);
    // The centre follows the wheel when the screen or the layout changes.
    steeringWheelCenter = rect->screenPosition();

    bool rotate = true;
    if (steeringWheelPressed) {
        const Vec2 fromCentre = steeringWheelTouchPos - steeringWheelCenter;
        steeringWheelNewAngle = angleFromUp(fromCentre);
        if (fromCentre.length() > steeringWheelCenterDeadZoneRadius) {
            const double d = steeringWheelNewAngle - steeringWheelTempAngle;
            // Clockwise motion widens the angle from up on the right half and narrows it on the
            // left, hence the two signs: 80 to 90 on the right and 90 to 80 on the left both add
            // 10.
            if (steeringWheelTouchPos.x > steeringWheelCenter.x)
                steeringWheelAngle += d;
            else
                steeringWheelAngle -= d;
        }
        steeringWheelAngle =
            std::clamp(steeringWheelAngle, -steeringWheelMaximumSteerAngle, steeringWheelMaximumSteerAngle);
        // Updated inside the dead zone as well, so a finger leaving it does not add the whole
        // direction change at once.
        steeringWheelTempAngle = steeringWheelNewAngle;
    } else if (std::abs(steeringWheelAngle) > 1e-4) {
        // Less than one step left: snap to 0, or the wheel would swing about the centre. At speed
        // 20, 50 goes to 30, 10, then 0.
        if (std::abs(steeringWheelAngle) < steeringWheelResetPosSpeed) {
            steeringWheelAngle = 0;
            rotate = false;  // the image follows on the next frame
        } else {
            steeringWheelAngle += steeringWheelAngle > 0 ? -steeringWheelResetPosSpeed : steeringWheelResetPosSpeed;
        }
    } else {
        steeringWheelAngle = 0;
    }
    if (rotate) rect->transform().setLocalEulerAngles({0, 0, -steeringWheelAngle});
}

void DragSteeringWheel::onFrame() {
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    const VehicleSettings* settings = settingsInstance;
    if (!settings || settings->mobileController != VehicleSettings::MobileController::SteeringWheel) return;
    if (!steeringWheelRect.get()) setUp();
    control();
    input = inputFor(steeringWheelAngle, steeringWheelMaximumSteerAngle);
}

void DragSteeringWheel::onDisable() {
    // DrivingControls goes on reading input after it hides the wheel, so a leftover value would
    // keep the car steering in another layout. The press is dropped too, since its release may
    // never arrive.
    input = 0;
    steeringWheelPressed = false;
}

}  // namespace vehicle
