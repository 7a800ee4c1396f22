#pragma once
// Switches the garage between the orbit camera (the camera and turntable on this object)
// and the interior camera of the car on show. The interior view is a camera of the scene
// tagged "InteriorCamera", placed at the shown car's driver's-eye marker; it is held by reference
// rather than looked up by tag, since the look-up sees only active objects and the camera
// is inactive while the orbit view is on. Leaving the garage goes back to the orbit view.

#include "platform/engine.h"

namespace menus {
class Garage;

class ShowroomCameraSwitch : public engine::Component {
public:
    /// The garage panel: while it is hidden, the orbit view is on.
    engine::Ref<engine::SceneObject> selectedCarPanel;
    engine::Ref<engine::SceneObject> interiorButton;
    engine::Ref<engine::SceneObject> exteriorButton;
    /// True: the orbit view.
    bool cameraExterior = true;
    /// The interior camera; the object tagged "InteriorCamera" when not set.
    engine::Ref<engine::SceneObject> interiorCamera;
    /// The garage whose car is on show; the scene's first when not set.
    engine::Ref<Garage> garage;
    /// Where the interior camera sits in a car without a driver's-eye marker, car-local m.
    engine::Vec3 seat{-0.35, 1.05, -0.15};

    /// Flips between the orbit and the interior view.
    void switchCamera();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ShowroomCameraSwitch>& t);
    void onFirstFrame() override;
    void onFrame() override;

private:
    void setOrbit(bool on);
};

}  // namespace menus
