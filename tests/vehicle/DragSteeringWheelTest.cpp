// The drag wheel: a clockwise drag turns it right, a touch at the centre does nothing, it
// springs back per frame after release, and its value is in hundredths.

#include <cmath>

#include "VehicleFixture.h"
#include "platform/ui.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/DragSteeringWheel.h"

namespace vehicle {
using namespace engine;

namespace {

TEST(SteeringWheelValue, IsTheTurnInHundredthsWithHalvesToTheEvenOne) {
    const struct Case {
        double angle, limit, input;
    } cases[] = {
        {135, 270, 0.5},  {270, 270, 1.0}, {-270, 270, -1.0}, {0, 270, 0.0},
        {32, 256, 0.12},  // 12.5 hundredths round down to the even 12
        {96, 256, 0.38},  // 37.5 round up to the even 38
        {-32, 256, -0.12}, {1, 270, 0.0}, {2, 270, 0.01},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DragSteeringWheel::inputFor(c.angle, c.limit), c.input) << c.angle << " / " << c.limit;
}

class DragWheel : public VehicleTest {
protected:
    VehicleSettings wheelLayout = [] {
        VehicleSettings s = *VehicleSettings::instance();
        s.mobileController = VehicleSettings::MobileController::SteeringWheel;
        return s;
    }();
    DragSteeringWheel* wheel = nullptr;
    Vec2 centre;

    void SetUp() override {
        SceneObject& canvas = createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = createObject("Wheel", &canvas);
        o.addComponent<RectTransform>()->sizeDelta = {300, 300};
        o.addComponent<Image>();
        o.addComponent<CanvasGroup>();
        wheel = o.addComponent<DragSteeringWheel>();
        wheel->settingsInstance = &wheelLayout;
        engine.runFrame();
        centre = wheel->steeringWheelCenter;
    }
    /// A finger put down at `from` (relative to the centre) and dragged through `path`.
    void drag(Vec2 from, std::initializer_list<Vec2> path) {
        ScriptedInput::touchDown(0, centre + from);
        engine.runFrame();
        for (Vec2 p : path) {
            ScriptedInput::touchMove(0, centre + p);
            engine.runFrame();
        }
    }
    void lift(Vec2 at) {
        ScriptedInput::touchUp(0, centre + at);
        engine.runFrame();
    }
};

TEST_F(DragWheel, AClockwiseDragTurnsItRightOnEitherSide) {
    EXPECT_GT(centre.x, 0) << "set up on its first frame in the wheel layout";
    // From the top to the right: a quarter turn clockwise.
    drag({0, 100}, {{71, 71}, {100, 0}});
    EXPECT_TRUE(wheel->isSteeringWheelPressed());
    EXPECT_NEAR(wheel->steeringWheelAngle, 90, 1e-6);
    EXPECT_DOUBLE_EQ(wheel->steeringWheelInput(), 0.33);
    // On down the right side and round the left side back up: clockwise all the way, past the limit.
    for (Vec2 p : {Vec2{71, -71}, Vec2{1, -100}, Vec2{-71, -71}, Vec2{-100, 0}, Vec2{-71, 71}}) {
        ScriptedInput::touchMove(0, centre + p);
        engine.runFrame();
    }
    EXPECT_NEAR(wheel->steeringWheelAngle, 270, 1e-6) << "held at the limit";
    EXPECT_DOUBLE_EQ(wheel->input, 1.0);
    const double turned = wheel->getComponent<RectTransform>()->transform().localEulerAngles().z;
    EXPECT_NEAR(std::fmod(turned + 360, 360), 90, 1e-3) << "the image turns clockwise with it";
    lift({-71, 71});
    EXPECT_FALSE(wheel->isSteeringWheelPressed());
}

TEST_F(DragWheel, TouchesInTheCentreDoNotTurnIt) {
    drag({0, 100}, {{4, 0}, {0, -3}, {-2, 2}});  // within the 5-pixel dead zone
    EXPECT_EQ(wheel->steeringWheelAngle, 0);
    EXPECT_TRUE(wheel->isSteeringWheelPressed());
}

TEST_F(DragWheel, SpringsBackPerFrameAfterRelease) {
    const struct Case {
        double releasedAt;
        int framesToCentre;
    } cases[] = {{15, 1}, {-15, 1}, {90, 5}, {270, 14}, {-270, 14}};
    for (const Case& c : cases) {
        wheel->steeringWheelAngle = c.releasedAt;
        steps(c.framesToCentre - 1);
        EXPECT_NE(wheel->steeringWheelAngle, 0) << "released at " << c.releasedAt;
        engine.runFrame();
        EXPECT_EQ(wheel->steeringWheelAngle, 0) << "released at " << c.releasedAt;
        EXPECT_EQ(wheel->input, 0.0);
    }
}

TEST_F(DragWheel, ATapWithoutADragLetsGoToo) {
    drag({0, 100}, {});
    EXPECT_TRUE(wheel->isSteeringWheelPressed());
    lift({0, 100});
    EXPECT_FALSE(wheel->isSteeringWheelPressed()) << "else the wheel would stay held for good";
}

TEST_F(DragWheel, RunsOnlyInTheWheelLayout) {
    wheelLayout.mobileController = VehicleSettings::MobileController::TouchScreen;
    wheel->steeringWheelAngle = 90;
    steps(10);
    EXPECT_EQ(wheel->steeringWheelAngle, 90);
}

}  // namespace

}  // namespace vehicle
