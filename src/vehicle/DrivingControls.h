#pragma once
// The on-screen driving controls of a level HUD: touch buttons, tilt or the drag wheel,
// mixed into the player car's raw inputs once per frame. On a desktop the keyboard and a
// gamepad hold the same buttons, so the car is driven the same way either way.

#include <array>

#include "platform/engine.h"

namespace vehicle {
class CarController;
class VehicleSettings;
class ControlButton;
class DragSteeringWheel;

class DrivingControls : public engine::Component {
public:
    const VehicleSettings* settingsInstance = nullptr;
    engine::Ref<ControlButton> gasButton;
    /// A second gas control; its value adds to `gasButton`'s.
    engine::Ref<ControlButton> gradualGasButton;
    /// Moves onto the left button's place in the tilt layout.
    engine::Ref<ControlButton> brakeButton;
    engine::Ref<ControlButton> leftButton;
    engine::Ref<ControlButton> rightButton;
    engine::Ref<DragSteeringWheel> steeringWheel;
    engine::Ref<ControlButton> handbrakeButton;
    /// Nitrous in the button and tilt layouts.
    engine::Ref<ControlButton> nitrousButton;
    /// Nitrous placed for the wheel layout.
    engine::Ref<ControlButton> nitrousButtonSteeringWheel;
    /// Only hidden with the other controls, never read.
    engine::Ref<engine::SceneObject> gearButton;
    /// High beam and horn, on while held.
    engine::Ref<ControlButton> headLightsButton;

    // This frame's values: buttons 0..1 (gas 0..2), the wheel -1..1, the boost factor 1..2.5.
    double gasInput = 0;
    double brakeInput = 0;
    double leftInput = 0;
    double rightInput = 0;
    double handbrakeInput = 0;
    double steeringWheelInput = 0;
    double nitrousInput = 1;
    double gyroInput = 0;
    /// World position of the brake button at start.
    engine::Vec3 brakeButtonStartPosition;

    /// How far a stick or trigger must go to hold a button.
    static constexpr double kPadThreshold = 0.5;
    /// 1: the player keeps the on-screen controls hidden; 0 (default): they hide while a
    /// key or pad drives and come back at a touch.
    static constexpr const char* kHideTouchControlsKey = "HideTouchControls";

    /// The on-screen controls are drawn (they work either way).
    bool touchControlsShown() const { return touchControlsShown_; }
    static bool touchControlsHiddenByPlayer();

    const VehicleSettings& settings() const;
    /// The button's value, or 0 without a button.
    static double inputOf(const ControlButton* button);
    /// 0, 1, 2 choose touch buttons, tilt, the drag wheel; other values are ignored.
    void setMobileController(int index);
    void setQuality(int level);

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<DrivingControls>& t);
    void onFirstFrame() override;
    void onFrame() override;

private:
    void setMobileControllerMessage(const engine::MessageArg& a) { setMobileController(static_cast<int>(a.number())); }
    void setQualityMessage(const engine::MessageArg& a) { setQuality(static_cast<int>(a.number())); }
    void writeLengthLabel();
    void layout();
    void pressFromKeys();
    /// The driving buttons this component steps (empty roles are nullptr).
    std::array<ControlButton*, 9> buttons() const;
    void stepButtons();
    void feed(CarController& car);
    void setTouchControlsShown(bool shown);
    bool lengthWritten_ = false;
    bool touchControlsShown_ = true;
};

}  // namespace vehicle
