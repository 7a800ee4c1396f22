#include "visuals/NightFillLight.h"

#include "kit/RunState.h"
#include "platform/window.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace visuals {
using namespace engine;

void NightFillLight::describe(Fields& f) {
    f("offset", offset);
    f("intensity", intensity, atLeast(0));
    f("range", range, atLeast(0));
    f("color", color);
}

void NightFillLight::onFirstFrame() {
    const kit::RunState* run = kit::RunState::instance();
    if (!Window::isDrawing() || !run || run->lighting != kit::RunState::Lighting::Night) {
        setEnabled(false);
        return;
    }
    SceneObject& o = createObject("NightFillLight", &object());
    Light* l = o.addComponent<Light>();
    l->type = LightType::Point;
    l->renderMode = LightRenderMode::ForceVertex;
    l->intensity = intensity;
    l->range = range;
    l->color = color;
    light_ = l;
}

void NightFillLight::onLateFrame() {
    Light* l = light_.get();
    if (!l) return;
    const vehicle::VehicleSceneManager* manager = vehicle::VehicleSceneManager::existing();
    const vehicle::CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    // The lowest quality level lights nothing it can leave out; a light switched off costs
    // nothing, where a dark one still takes its place among the lights.
    const bool on = car && Quality::level() > 0;
    if (l->enabled() != on) l->setEnabled(on);
    if (!on) return;
    l->intensity = intensity;
    l->transform().setPosition(car->transform().transformPoint(offset));
}

}  // namespace visuals
