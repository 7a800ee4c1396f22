#pragma once
// The vehicle kit's customization operations: fit another wheel set, wake a car after a change.

#include "platform/engine.h"

namespace vehicle {
class CarController;

class Customization {
public:
    /// Hides each wheel model's own mesh and children and puts a copy of `wheel` in its
    /// place, mirrored on the right-hand side; then wakes the car. Returns the copies made
    /// (none when the car is missing, which logs "Vehicle is missing!").
    static std::vector<engine::SceneObject*> changeWheels(CarController* car, const engine::TemplateRef& wheel);
    /// Wakes the car's physics.
    static void updateVehicle(CarController* car);
};

}  // namespace vehicle
