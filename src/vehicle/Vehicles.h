#pragma once
// The vehicle kit's static operations: spawn a car, make it the player vehicle, switch
// its control and engine.

#include "platform/engine.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
class CarController;

class Vehicles {
public:
    /// A copy of the car template at the pose, active, with `canControl` = isControllable;
    /// registered as the player vehicle when asked, its engine running or off. nullptr (and a
    /// log line) when the template cannot be copied or carries no controller.
    static CarController* spawn(const engine::TemplateRef& vehicle, engine::Vec3 position, engine::Quat rotation,
                                         bool registerAsPlayerVehicle, bool isControllable, bool isEngineRunning);

    static void registerPlayerVehicle(CarController* vehicle);
    static void registerPlayerVehicle(CarController* vehicle, bool isControllable);
    static void registerPlayerVehicle(CarController* vehicle, bool isControllable, bool engineState);
    static void deregisterPlayerVehicle();
    static void setControl(CarController* vehicle, bool isControllable);
    /// true starts the engine-start sequence; false stops the engine at once.
    static void setEngine(CarController* vehicle, bool engineState);
    /// Puts a car out of play to ride inside another vehicle (kinematic body without gravity,
    /// colliders and controller off) or back into play, moving at `velocity`.
    static void setRiding(engine::SceneObject& car, bool riding, engine::Vec3 velocity = {});
    static void setMobileController(VehicleSettings::MobileController mobileController);
    static void setUnits() {}
    static void setAutomaticGear() {}
};

}  // namespace vehicle
