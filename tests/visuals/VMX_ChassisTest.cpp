// The lean of the visible body without a chassis joint.

#include <cmath>

#include "vehicle/VehicleFixture.h"
#include "visuals/VMX_Chassis.h"

using namespace engine;
using namespace vehicletest;

namespace {

class ChassisLean : public VehicleTest {
protected:
    // The pointers lead to objects held by the engine, not by the rig. `body` is the transform of
    // the visible child, while the physics body that gets spun is parts.body.
    struct Rig {
        CarParts parts;
        VMX_Chassis* chassis;
        Transform* body;
    };
    Rig makeRig() {
        Rig rig;
        rig.parts = makeCar({.withWheels = false});
        // Without wheels or gravity nothing but the spin set by the test moves the car.
        rig.parts.body->useGravity = false;
        SceneObject& visible = createObject("Chassis", &rig.parts.object());
        rig.parts.car->chassis = &visible;
        rig.chassis = visible.addComponent<VMX_Chassis>();
        rig.body = &visible.transform();
        return rig;
    }
    /// Spins the car body at `spin` (rad/s, world axes) for n steps.
    void spin(const Rig& rig, Vec3 w, int n) {
        for (int i = 0; i < n; ++i) {
            // Both velocities are set again before every step, so the turn rate stays constant and
            // the car stays in place whatever the physics step does to them.
            rig.parts.body->setAngularVelocity(w);
            rig.parts.body->setVelocity(Vec3{});
            steps(1);
        }
    }
};

TEST_F(ChassisLean, RollFollowsTheTurnWithALagAndStopsAtFiveDegrees) {
    Rig rig = makeRig();
    ASSERT_TRUE(VMX_Settings::Instance()->dontUseChassisJoint);
    spin(rig, Vec3(0, 1, 0), 1);
    const double first = rig.chassis->horizontalLean;
    EXPECT_GT(first, 0);
    // Easing from 0 towards 4 by 5 x step gives less than 1 for any step under 0.05 s, since 4 x 5
    // x 0.05 = 1.
    EXPECT_LT(first, 1) << "it eases in at 5 x step per step";
    spin(rig, Vec3(0, 1, 0), 200);
    EXPECT_NEAR(rig.chassis->horizontalLean, 4, 0.01) << "default strength 4 at 1 rad/s";
    // Strength 4 at 2 rad/s asks for 8 degrees, past the stop, so the lean is compared with
    // exactly 5 and not within a tolerance as the eased 4 is.
    spin(rig, Vec3(0, 2, 0), 200);
    EXPECT_DOUBLE_EQ(rig.chassis->horizontalLean, 5);
    spin(rig, Vec3(0, -2, 0), 200);
    EXPECT_DOUBLE_EQ(rig.chassis->horizontalLean, -5);
}

TEST_F(ChassisLean, TheBodyTurnsOnlyWhileBothLeansAreReal) {
    Rig rig = makeRig();
    const Quat rest = Quat::euler(0, 0, 0);
    rig.body->setLocalRotation(rest);
    steps(50);  // straight and level
    EXPECT_EQ(rig.body->localRotation(), rest);
    spin(rig, Vec3(0, 1, 0), 50);  // turning without pitching: one lean stays zero
    EXPECT_EQ(rig.body->localRotation(), rest);

    // The x part of the spin adds the pitch that was missing, so both leans leave zero and the
    // rotation is written.
    spin(rig, Vec3(0.5, 1, 0), 100);
    const Vec3 e = rig.body->localEulerAngles();
    EXPECT_NEAR(e.x, rig.chassis->verticalLean, 1e-6);
    EXPECT_NEAR(e.z, rig.chassis->horizontalLean, 1e-6);
    EXPECT_GT(rig.chassis->verticalLean, 1.5);
}

TEST_F(ChassisLean, TheControllerAddsTheChassisAndItsStrengthsFollowTheController) {
    CarParts parts = makeCar({.withWheels = false});
    // A template names its chassis; creation adds the lean when it is missing.
    SceneObject& root = createObject("Car2");
    // The object stays inactive until its chassis is named, so the controller wakes with the
    // reference already set.
    root.setActive(false);
    root.addComponent<PhysicsBody>();
    SceneObject& visible = createObject("Chassis", &root);
    auto* car = root.addComponent<VMX_CarControllerV3>();
    car->chassis = &visible;
    root.setActive(true);
    VMX_Chassis* chassis = visible.getComponent<VMX_Chassis>();
    ASSERT_NE(chassis, nullptr);
    // Changed after activation, so the value can reach the chassis only by being carried over
    // during a frame.
    car->chassisHorizontalLean = 2;
    engine.runFrame();
    EXPECT_EQ(chassis->chassisHorizontalLean, 2);
    EXPECT_EQ(chassis->carController.get(), car);
    (void)parts;
}

}  // namespace
