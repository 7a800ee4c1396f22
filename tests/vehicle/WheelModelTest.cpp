// The visible wheels: they spin with the physics wheel's rpm, turn with its steering, lean
// by the camber and ride its suspension; a wheel without a model says so once and rolls on.

#include "VehicleFixture.h"
#include "platform/window.h"

namespace vehicle {
using namespace engine;

namespace {

class WheelModels : public VehicleTest {
protected:
    WheelModels() { Window::startHeadlessDrawing(64, 64); }

    /// A car whose four wheels each carry a model object, as the templates' do.
    CarParts carWithModels(const TestCarOptions& options = {}) {
        TestCarOptions o = options;
        auto tune = o.tune;
        o.tune = [tune](CarController& car) {
            // The controller hands each wheel its model at creation.
            const std::pair<Ref<CarWheel>*, Ref<SceneObject>*> slots[] = {
                {&car.frontLeftWheel, &car.frontLeftWheelTransform}, {&car.frontRightWheel, &car.frontRightWheelTransform},
                {&car.rearLeftWheel, &car.rearLeftWheelTransform}, {&car.rearRightWheel, &car.rearRightWheelTransform}};
            for (auto [wheel, model] : slots) {
                SceneObject& o = createObject(std::string(wheel->get()->object().name()) + "Model", &car.object());
                o.transform().setLocalPosition(wheel->get()->transform().localPosition());
                *model = &o;
            }
            if (tune) tune(car);
        };
        return makeCar(o);
    }

    /// The model's rotation in its wheel's frame.
    static Quat modelInWheel(const CarWheel& wheel) {
        return wheel.transform().rotation().inverse() * wheel.wheelModel->transform().rotation();
    }
};

TEST_F(WheelModels, SpinSteerAndSuspensionFollowThePhysicsWheel) {
    flatRoad();
    CarParts parts = carWithModels();
    CarController& car = *parts.car;
    car.gasInput = 1;
    run(2);
    car.steerInput = 1;
    steps(10);

    for (CarWheel* wheel : parts.wheels) {
        const std::string name(wheel->object().name());
        ASSERT_GT(wheel->rpm(), 50) << name << " rolls forward";
        // The model's angles are the wheel's: steering about up, then the spin about the axle.
        const Quat expected = Quat::angleAxis(wheel->steerAngle(), Vec3::up()) * Quat::angleAxis(wheel->wheelRotation, Vec3::right());
        EXPECT_LT(angleBetween(modelInWheel(*wheel), expected), 1e-6) << name;

        // It stands on the road (the road's top is y = 0) at its radius, whatever the car's weight does.
        const Wheel& physics = *wheel->physicsWheel();
        EXPECT_NEAR(wheel->wheelModel->transform().position().y, physics.radius, 0.03) << name;
    }
    EXPECT_GT(parts.wheels[0]->steerAngle(), 5) << "the front wheels turned";
    EXPECT_EQ(parts.wheels[2]->steerAngle(), 0.0);

    // Spin: one frame adds rpm x 6 degrees a second.
    CarWheel& rear = *parts.wheels[2];
    const double before = rear.wheelRotation;
    steps(1);
    const double turned = std::fmod(rear.wheelRotation - before + 720.0, 360.0);
    EXPECT_NEAR(turned, rear.rpm() * 6 * 0.02, 0.05 * rear.rpm() * 6 * 0.02 + 1e-3);
    EXPECT_GE(rear.wheelRotation, 0.0);
    EXPECT_LT(rear.wheelRotation, 360.0);
}

TEST_F(WheelModels, ACarOnShowKeepsItsModelsWhereTheTemplatePutThem) {
    CarParts parts = carWithModels();
    parts.body->isKinematic = true;
    SceneObject& model = *parts.wheels[0]->wheelModel.get();
    model.transform().setLocalPosition({-0.8, -0.25, 1.4});
    parts.wheels[0]->physicsWheel()->steerAngle = 0;
    steps(5);
    // Held in the air with no ground below, the wheels would hang at full travel.
    EXPECT_NEAR(distance(model.transform().localPosition(), Vec3(-0.8, -0.25, 1.4)), 0.0, 1e-9);
}

TEST_F(WheelModels, CamberLeansBothTopsInward) {
    flatRoad();
    CarParts parts = carWithModels({.tune = [](CarController& car) {
        for (const Ref<CarWheel>& w : {car.frontLeftWheel, car.frontRightWheel}) w->camber = 4;
    }});
    steps(5);
    for (int i : {0, 1}) {
        const CarWheel& wheel = *parts.wheels[i];
        // The axle's outer end rises by the camber, so the top of the tyre leans in.
        const Vec3 outward = wheel.transform().localPosition().x < 0 ? Vec3{-1, 0, 0} : Vec3{1, 0, 0};
        const Vec3 axle = wheel.wheelModel->transform().rotation() * Vec3::right() * outward.x;
        EXPECT_NEAR(std::asin(axle.y) * kRad2Deg, 4, 1e-6) << wheel.object().name();
    }
}

TEST_F(WheelModels, AWheelWithoutAModelSaysSoOnceAndRollsOn) {
    flatRoad();
    CarParts parts = carWithModels({.name = "Rival", .tune = [](CarController& car) { car.rearLeftWheelTransform = nullptr; }});
    LogCapture log;
    steps(2);
    EXPECT_TRUE(log.contains("RearLeft wheel of the Rival is missing wheel model. This wheel is disabled"));
    log.clear();
    parts.car->gasInput = 1;
    run(1);
    EXPECT_FALSE(log.contains("is missing wheel model")) << "said once";
    EXPECT_GT(parts.wheels[2]->rpm(), 50) << "the wheel itself still rolls and grips";
    EXPECT_NE(parts.wheels[3]->wheelModel->transform().rotation(), Quat::identity()) << "the car's other wheels go on";
}

}  // namespace
}  // namespace vehicle
