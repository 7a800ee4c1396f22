/*
 * Keeps one flag for the chosen view and applies it anew each frame. switchCamera flips the flag,
 * and onFrame then brings the buttons, orbit components and interior camera into line with it. A
 * hidden garage panel forces the flag back to the orbit view.
 */
#include "menus/ShowroomCameraSwitch.h"

#include "menus/Garage.h"
#include "menus/TurntableCamera.h"
#include "platform/rendering.h"
#include "vehicle/CarController.h"

namespace menus {
using namespace engine;

namespace {
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get(); p && p->activeSelf() != active) p->setActive(active);
}
}  // namespace

void ShowroomCameraSwitch::describe(Fields& f) {
    f("SelectedCarPanel", selectedCarPanel);
    f("InteriorButton", interiorButton);
    f("ExteriorButton", exteriorButton);
    f("CameraExteriorBool", cameraExterior);
    f("InteriorCamera", interiorCamera);
    f("garage", garage);
    f("seat", seat);
}

void ShowroomCameraSwitch::messages(MessageTable<ShowroomCameraSwitch>& t) {
    t.on<&ShowroomCameraSwitch::switchCamera>("SwichCamera");
}

void ShowroomCameraSwitch::switchCamera() { cameraExterior = !cameraExterior; }

void ShowroomCameraSwitch::onFirstFrame() {
    cameraExterior = true;
    setActive(interiorButton, true);
    setActive(exteriorButton, false);
    // A reference already set is kept; the tag look-up is only a fallback.
    if (!interiorCamera) interiorCamera = findWithTag("InteriorCamera");
    if (!garage) garage = findObjectOfType<Garage>();
}

// Disables the components rather than their object, so onFrame here keeps running and can restore
// the orbit.
void ShowroomCameraSwitch::setOrbit(bool on) {
    if (Camera* camera = getComponent<Camera>(); camera && camera->enabled() != on) camera->setEnabled(on);
    // The turntable carries the camera round: on this object or on the pivot above it.
    if (TurntableCamera* turn = getComponentInParent<TurntableCamera>(true); turn && turn->enabled() != on)
        turn->setEnabled(on);
}

void ShowroomCameraSwitch::onFrame() {
    SceneObject* inside = interiorCamera.get();
    SceneObject* panel = selectedCarPanel.get();
    if (!panel || !panel->activeInHierarchy()) {
        cameraExterior = true;
        setActive(interiorButton, true);
        setActive(exteriorButton, false);
        setOrbit(true);
        setActive(interiorCamera, false);
        return;
    }
    // Without an interior camera neither view is applied, so the orbit is not switched off with
    // nothing to replace it.
    if (!inside) return;
    if (cameraExterior) {
        setOrbit(true);
        setActive(interiorButton, true);
        setActive(exteriorButton, false);
        setActive(interiorCamera, false);
        return;
    }
    setActive(interiorButton, false);
    setActive(exteriorButton, true);
    setOrbit(false);
    if (Garage* g = garage.get())
        if (vehicle::CarController* car = g->currentCar.get()) {
            // The car's own driver's-eye marker when it has one, else the seat.
            const Transform& t = car->transform();
            const SceneObject* eye = car->object().findChild("HoodCamera");
            // The marker gives only the position; the rotation is the car's either way. The seat
            // offset is car-local, so it is converted to world space.
            const Vec3 at = eye ? eye->transform().position() : t.transformPoint(seat);
            inside->transform().setPositionAndRotation(at, t.rotation());
        }
    // Activated after being placed, so its first view is already from the current car.
    setActive(interiorCamera, true);
}

}  // namespace menus
