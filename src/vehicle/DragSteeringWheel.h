#pragma once
// The drag wheel: a finger turns the wheel image around its centre, up to 270 degrees
// either way, and the wheel springs back when it is let go. Runs only in the wheel layout.

#include "platform/engine.h"
#include "platform/ui.h"

namespace vehicle {
class VehicleSettings;

class DragSteeringWheel : public engine::Component {
public:
    const VehicleSettings* settingsInstance = nullptr;
    engine::Ref<engine::SceneObject> steeringWheelObject;
    engine::Ref<engine::Image> steeringWheelTexture;
    /// Steering value, -1..1, in hundredths.
    double input = 0;
    /// Wheel turn, degrees; positive = turned right (clockwise).
    double steeringWheelAngle = 0;
    /// Turn limit either way, degrees.
    double steeringWheelMaximumSteerAngle = 270;
    /// Return speed after release, degrees per frame.
    double steeringWheelResetPosSpeed = 20;
    /// Touches this close to the centre do not turn the wheel, screen pixels.
    double steeringWheelCenterDeadZoneRadius = 5;
    engine::Ref<engine::RectTransform> steeringWheelRect;
    engine::Ref<engine::CanvasGroup> steeringWheelCanvasGroup;
    /// Direction of the touch from the centre at the previous and this frame, degrees from up.
    double steeringWheelTempAngle = 0;
    double steeringWheelNewAngle = 0;
    bool steeringWheelPressed = false;
    /// Screen position of the wheel's centre, pixels.
    engine::Vec2 steeringWheelCenter;
    /// Latest touch position, pixels.
    engine::Vec2 steeringWheelTouchPos;
    engine::Ref<engine::EventTrigger> eventTrigger;

    bool isSteeringWheelPressed() const { return steeringWheelPressed; }
    double steeringWheelInput() const { return input; }

    /// Angle between up (0, 1) and `v`, 0..180 degrees.
    static double angleFromUp(engine::Vec2 v);
    /// The wheel value for an angle: angle / limit in hundredths, halves to the even one.
    static double inputFor(double angle, double limit);

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

private:
    void setUp();
    void control();
};

}  // namespace vehicle
