#pragma once
// The car's gearbox: the gear tables built from the top speed, the automatic shifts,
// reverse engagement and gear changes as timed sequences on the car.

#include "platform/engine.h"

namespace vehicle {
class CarController;

class Gearbox {
public:
    /// Rebuilds the gear tables when totalGears, maxSpeed or gearShiftingThreshold changed.
    void rebuildTables(CarController& car);
    /// The physics step's shifts: reverse in and out, automatic up and down; the reverse beep.
    void step(CarController& car);
    /// A gear change of gearShiftingDelay seconds; gear -1 is reverse.
    void changeGear(CarController& car, int gear);
    void shiftUp(CarController& car);
    void shiftDown(CarController& car);
    /// targetSpeedForGear[0], or the first gear's top speed scaled by the threshold when
    /// the car has a single gear and so no table entry; km/h.
    static double firstGearTargetSpeed(const CarController& car);
    /// The automatic gearbox proper: the settings' automatic gear without the semi-automatic mode.
    static bool isAutomatic(const CarController& car);

private:
    engine::Sequence changeGearSequence(CarController& car, int gear);
};

}  // namespace vehicle
