#pragma once
// One on-screen driving button: its value ramps up while it is held and falls back when
// it is let go. A slider on the same object gives its own value instead. On a desktop the
// keyboard and a gamepad hold the same buttons (DrivingControls says which keys).

#include "platform/engine.h"
#include "platform/ui.h"

namespace vehicle {
class DrivingControls;
class VehicleSettings;

class ControlButton : public engine::Component {
public:
    const VehicleSettings* settingsInstance = nullptr;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Slider> slider;
    /// The button's value, 0..1.
    double input = 0;
    /// A finger (or the mouse) is on the button.
    bool pressing = false;
    /// A key or a gamepad button holds the button (set by DrivingControls every frame).
    bool keyPressing = false;

    /// Rise while held, per second (the settings' `uiButtonSensitivity`, 3 by default).
    double sensitivity() const;
    /// Fall after release, per second (the settings' `uiButtonGravity`, 5 by default).
    double gravity() const;
    /// Held by a finger, a key or a pad.
    bool isHeld() const { return pressing || keyPressing; }
    /// This frame's value change: the ramp while held, the fall after release, the slider's
    /// value. Runs once a frame, from the button's own frame or, for the driving buttons, from
    /// the controls right after they read the keys, so a press reaches the car in that frame.
    void step(double dt);
    /// The controls that step this button; while they run, the button's own frame leaves it.
    void setSteppedBy(DrivingControls* controls);

    void onPointerDown() { pressing = true; }
    void onPointerUp() { pressing = false; }
    void onPress(bool isPressed) { pressing = isPressed; }

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ControlButton>& t);
    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

private:
    void onPressMessage(const engine::MessageArg& a) { onPress(a.number() != 0); }
    const VehicleSettings* settings() const;
    engine::Ref<DrivingControls> steppedBy_;
};

}  // namespace vehicle
