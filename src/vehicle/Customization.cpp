/*
 * Swaps the look of a car's wheels by hanging a copy of a template on each existing wheel model,
 * then wakes the car.
 */
#include "vehicle/Customization.h"

#include <vector>

#include "platform/rendering.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

std::vector<SceneObject*> Customization::changeWheels(CarController* car, const TemplateRef& wheel) {
    std::vector<SceneObject*> made;
    if (!car) {
        logLine("Vehicle is missing!");
        return made;
    }
    std::vector<CarWheel*> wheels;
    car->object().getComponentsInChildren(wheels, true);
    for (CarWheel* w : wheels) {
        SceneObject* model = w->wheelModel.get();
        if (!model) continue;
        // The old model is hidden, not destroyed, because the wheel still moves it and the copy
        // rides on it. Its children go off before the copy is added, which also hides a copy from
        // an earlier change.
        if (MeshRenderer* own = model->getComponent<MeshRenderer>()) own->setEnabled(false);
        for (SceneObject* child : model->children()) child->setActive(false);
        SceneObject* copy = instantiate(wheel, model->transform().position(), model->transform().rotation(), model);
        if (!copy) continue;  // instantiate logged why
        // Models on the positive x side are mirrored: an x scale of 1 becomes -1.
        if (model->transform().localPosition().x > 0) {
            Vec3 s = copy->transform().localScale();
            s.x = -s.x;
            copy->transform().setLocalScale(s);
        }
        made.push_back(copy);
    }
    updateVehicle(car);
    return made;
}

// A sleeping car's wheels skip their model alignment.
void Customization::updateVehicle(CarController* car) {
    if (car) car->state.isSleeping = false;
}

}  // namespace vehicle
