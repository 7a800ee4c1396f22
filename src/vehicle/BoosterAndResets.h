#pragma once
// Putting the car back: the upright reset, the road keeper, the reset after a rewarded
// video; and the makers' temporary speed booster.

namespace vehicle {
class CarController;

class BoosterAndResets {
public:
    /// What the temporary speed booster saved, to put back when it ends.
    struct BoosterMemory {
        /// Boosters running on this car: 0 none, 1 one.
        int running = 0;
        double savedMaxSpeed = 0;      ///< km/h
        double savedEngineTorque = 0;  ///< N m
        double savedMaxEngineRpm = 0;  ///< rpm
        double savedMinEngineRpm = 0;  ///< rpm
    };
    BoosterMemory booster;
    /// The booster's engine values, whatever the car's own are.
    static constexpr double kMaxSpeed = 220;        ///< km/h
    static constexpr double kEngineTorque = 2000;  ///< N m

    /// Every frame: a slow car rolled or turned away for 3 s is put back upright.
    void resetIfOverturned(CarController& car);
    /// Every physics step on a highway: a car off the road or too slow is put back on it.
    void checkRoadWidth(CarController& car);
    void resetRewarded(CarController& car);
    void resetOwn(CarController& car);
    /// The player car's booster for 5.1 s: fixed engine values, lighter body.
    void start(CarController& car);
    void end(CarController& car);
};

}  // namespace vehicle
