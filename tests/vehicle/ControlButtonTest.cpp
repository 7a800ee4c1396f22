// A touch button's value: it ramps up while held and falls back after release, on game time.

#include "VehicleFixture.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "vehicle/ControlButton.h"

namespace vehicle {
using namespace engine;

namespace {

class TouchButton : public VehicleTest {
protected:
    ControlButton& makeButton(bool withSlider = false) {
        SceneObject& canvas = createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = createObject("Button", &canvas);
        o.addComponent<RectTransform>();
        o.addComponent<Image>();
        if (withSlider)
            o.addComponent<Slider>();
        else
            o.addComponent<Button>();
        return *o.addComponent<ControlButton>();
    }
};

TEST_F(TouchButton, RampsUpInAThirdOfASecondAndDownInAFifth) {
    // One frame is 0.02 s: +0.06 a frame while held (3 per second), -0.1 after release (5 per second).
    const struct Case {
        int heldFrames;
        int releasedFrames;
        double input;
    } cases[] = {
        {5, 0, 0.3},
        {16, 0, 0.96},
        {17, 0, 1.0},   // 1/3 s reaches the top
        {60, 0, 1.0},   // and stays there
        {60, 5, 0.5},   // half-way down after 0.1 s
        {60, 10, 0.0},  // empty after 0.2 s
        {5, 2, 0.1},
        {5, 30, 0.0},   // never below 0
    };
    for (const Case& c : cases) {
        ControlButton& b = makeButton();
        engine.runFrame();  // created
        b.onPointerDown();
        steps(c.heldFrames);
        b.onPointerUp();
        steps(c.releasedFrames);
        EXPECT_NEAR(b.input, c.input, 1e-9) << c.heldFrames << " frames held, " << c.releasedFrames << " released";
        destroy(b.object().parent());
        engine.runFrame();
    }
}

TEST_F(TouchButton, StandsStillInAPauseAndEmptiesWhenSwitchedOffOrLocked) {
    ControlButton& b = makeButton();
    engine.runFrame();
    b.onPress(true);
    steps(5);
    Time::setTimeScale(0);
    steps(20);
    EXPECT_NEAR(b.input, 0.3, 1e-9) << "the ramp runs on game time";
    Time::setTimeScale(1);

    b.object().getComponent<Button>()->interactable = false;
    engine.runFrame();
    EXPECT_EQ(b.input, 0.0);
    EXPECT_FALSE(b.pressing) << "a locked button lets go of its finger";

    b.object().getComponent<Button>()->interactable = true;
    b.onPress(true);
    steps(10);
    b.setEnabled(false);
    EXPECT_EQ(b.input, 0.0);
    EXPECT_FALSE(b.pressing);
}

TEST_F(TouchButton, ASliderGivesItsValueWhileHeldAndSpringsBack) {
    ControlButton& b = makeButton(true);
    engine.runFrame();
    Slider* s = b.object().getComponent<Slider>();
    b.onPointerDown();
    s->setValue(0.7);
    engine.runFrame();
    EXPECT_NEAR(b.input, 0.7, 1e-9);
    b.onPointerUp();
    engine.runFrame();
    EXPECT_EQ(b.input, 0.0);
    EXPECT_EQ(s->value(), 0.0);
}

TEST_F(TouchButton, AFingerOnTheButtonHoldsIt) {
    ControlButton& b = makeButton();
    engine.runFrame();
    Ui::layout();
    const Vec2 centre = b.getComponent<RectTransform>()->screenPosition();
    ScriptedInput::touchDown(0, centre);
    steps(20);
    EXPECT_TRUE(b.pressing);
    EXPECT_EQ(b.input, 1.0);
    // A finger that slides off before it lifts still lets go.
    ScriptedInput::touchMove(0, centre + Vec2{400, 300});
    ScriptedInput::touchUp(0, centre + Vec2{400, 300});
    steps(20);
    EXPECT_FALSE(b.pressing);
    EXPECT_EQ(b.input, 0.0);
}

}  // namespace

}  // namespace vehicle
