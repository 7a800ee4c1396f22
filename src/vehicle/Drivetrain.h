#pragma once
// From the engine, gearbox, pedals and aids to one command per wheel: the drive torque
// share of the layout with traction control, the brakes with the anti-lock brakes and the
// stability control, and the front wheels' steering with the highway's heading correction
// and road edges. Run once per physics step, after the rest of the car's step.

#include <vector>

#include "platform/engine.h"
#include "vehicle/WheelCommand.h"

namespace vehicle {
class CarController;
class CarWheel;

class Drivetrain {
public:
    /// Which of the car's wheels a wheel is.
    enum class Position { Other, FrontLeft, FrontRight, RearLeft, RearRight, ExtraRear };

    /// Refreshes every wheel's report, computes its command and hands it over.
    void step(CarController& car);
    /// The command for one wheel in its place, from the car's state this step.
    static WheelCommand command(CarController& car, const CarWheel& wheel, Position where);

private:
    struct Slot {
        engine::Ref<CarWheel> wheel;
        Position position = Position::Other;
    };
    void findPositions(const CarController& car);
    static double motorTorque(CarController& car, const CarWheel& wheel, double torque);
    static double brakeTorque(CarController& car, const CarWheel& wheel, double brake);
    static double steerAngle(const CarController& car);

    // The car's wheels and their places, found at the first step (the wiring is fixed by then).
    std::vector<Slot> slots_;
    bool positionsKnown_ = false;
};

}  // namespace vehicle
