// The scene manager on level 5: the player role goes to the rescue truck while the truck can
// be driven, and back to the player's car when it cannot.

#include <string>
#include <vector>

#include "VehicleFixture.h"
#include "vehicle/VehicleSceneManager.h"

namespace vehicle {
using namespace engine;

namespace {

class TruckHandover : public VehicleTest {
protected:
    TruckHandover() : VehicleTest(levelsConfig()) {}

    /// A car that only needs to exist: it floats where it is made.
    CarController& car(const std::string& name, double x) {
        CarParts parts = makeCar({.name = name, .position = {x, 1, 0}, .withWheels = false});
        parts.body->useGravity = false;
        return *parts.car;
    }
    static std::string activeName() {
        CarController* active = VehicleSceneManager::instance()->activePlayerVehicle.get();
        return active ? std::string(active->name()) : "none";
    }
};

TEST_F(TruckHandover, TheTruckTakesThePlayerRoleWhileItCanBeDrivenElseTheFirstPlayerCarHasIt) {
    enum class Truck { None, Held, Drivable, SwitchedOff };
    const struct Case {
        const char* what;
        int level;
        Truck truck;
        std::vector<std::string> cars;  // made in this order
        std::vector<std::string> switchedOffCars;
        const char* expected;  // "Other": the role stays where it was
    } cases[] = {
        {"held truck, two player cars", 5, Truck::Held, {"Playercar7(Clone)", "Playercar3(Clone)"}, {}, "Playercar3(Clone)"},
        {"drivable truck", 5, Truck::Drivable, {"Playercar3(Clone)"}, {}, "BigTruck02"},
        {"held truck, no player car", 5, Truck::Held, {}, {}, "Other"},
        {"held truck, the first car switched off", 5, Truck::Held, {"Playercar13(Clone)"}, {"Playercar3(Clone)"},
         "Playercar13(Clone)"},
        {"no truck", 5, Truck::None, {"Playercar3(Clone)"}, {}, "Other"},
        {"a switched-off truck", 5, Truck::SwitchedOff, {"Playercar3(Clone)"}, {}, "Other"},
        {"another level", 4, Truck::Drivable, {"Playercar3(Clone)"}, {}, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.loadScene(c.level));
        VehicleSceneManager* manager = VehicleSceneManager::instance();
        double x = 0;
        CarController& other = car("Other", x += 5);
        if (c.truck != Truck::None) {
            CarController& truck = car("BigTruck02", x += 5);
            truck.canControl = c.truck == Truck::Drivable;
            if (c.truck == Truck::SwitchedOff) truck.object().setActive(false);
        }
        for (const std::string& name : c.cars) car(name, x += 5);
        for (const std::string& name : c.switchedOffCars) car(name, x += 5).object().setActive(false);
        engine.runFrame();  // the cars announce themselves at the end of it
        manager->activePlayerVehicle = &other;
        engine.runFrame();
        EXPECT_EQ(activeName(), c.expected);
    }
}

TEST_F(TruckHandover, TheRoleFollowsTheTruckBeingLoadedAndReleased) {
    ASSERT_TRUE(engine.loadScene(5));
    VehicleSceneManager::instance();
    CarController& truck = car("BigTruck02", 0);
    truck.canControl = false;
    car("Playercar5(Clone)", 5);
    engine.runFrames(2);
    EXPECT_EQ(activeName(), "Playercar5(Clone)");
    truck.canControl = true;  // the player's car was loaded into it
    engine.runFrame();
    EXPECT_EQ(activeName(), "BigTruck02");
    // A car announcing itself takes the role only until the next frame.
    car("Playercar9(Clone)", 10);
    engine.runFrame();
    EXPECT_EQ(activeName(), "Playercar9(Clone)");
    engine.runFrame();
    EXPECT_EQ(activeName(), "BigTruck02");
    truck.canControl = false;  // the car is released
    engine.runFrame();
    EXPECT_EQ(activeName(), "Playercar5(Clone)");
}

}  // namespace

}  // namespace vehicle
