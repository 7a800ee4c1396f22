#pragma once
// The keyboard driver: with the keyboard controller type the car reads its axes and keys
// itself every frame.

namespace vehicle {
class CarController;

class KeyboardDriving {
public:
    void read(CarController& car);
};

}  // namespace vehicle
