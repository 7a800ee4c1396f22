// The splash: six steps whose numbers stay inside their bounds, ending on "100%" after
// 6.5 s of game time, then out of the way; once per start of the game.

#include "shell/SplashScreen.h"

#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

class Splash : public ShellTest {
protected:
    struct Parts {
        SceneObject* object;
        Slider* slider;
        Text* label;
    };
    Parts splash() {
        SceneObject& o = createObject("Splash");
        o.setActive(false);
        o.addComponent<RectTransform>();
        SceneObject& bar = createObject("Bar", &o);
        bar.addComponent<RectTransform>();
        Slider* slider = bar.addComponent<Slider>();
        slider->maxValue = 100;
        slider->wholeNumbers = true;
        SceneObject& text = createObject("Percent", &o);
        text.addComponent<RectTransform>();
        Text* label = text.addComponent<Text>();
        SplashScreen* s = o.addComponent<SplashScreen>();
        s->slider = slider;
        s->textValue = label;
        o.setActive(true);
        return {&o, slider, label};
    }
};

}  // namespace

// Each seed draws other numbers; every one of them must stay inside its step's bounds.
class SplashSteps : public Splash, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(SplashSteps, ClimbInSixBoundedStepsToOneHundredAndStepAside) {
    Random::seed(GetParam());
    Parts p = splash();
    struct Step {
        double at;  // game seconds into the splash
        int low, high;  // the label's number lies in [low, high)
    };
    const Step steps[] = {{0.5, 1, 10}, {1.5, 11, 25}, {3.0, 26, 50}, {4.0, 51, 75}, {5.5, 76, 100}, {6.2, 100, 101}};
    double t = 0;
    for (const Step& s : steps) {
        for (; t < s.at; t += 1.0 / 60) engine.runFrame();
        const int shown = std::stoi(p.label->text);
        EXPECT_EQ(p.label->text, std::to_string(shown) + "%");
        EXPECT_GE(shown, s.low) << "at " << s.at << " s";
        EXPECT_LT(shown, s.high) << "at " << s.at << " s";
        EXPECT_TRUE(SplashScreen::isShowing());
    }
    for (; t < 6.6; t += 1.0 / 60) engine.runFrame();
    EXPECT_FALSE(p.object->activeSelf()) << "gone after 6.5 s";
    EXPECT_FALSE(SplashScreen::isShowing());
    EXPECT_EQ(p.label->text, "100%");
}

INSTANTIATE_TEST_SUITE_P(Seeds, SplashSteps, ::testing::Values(1u, 2u, 3u, 17u));

TEST_F(Splash, ShowsOncePerStartOfTheGame) {
    Parts first = splash();
    first.object->getComponent<SplashScreen>()->nextScene();
    EXPECT_FALSE(first.object->activeSelf());
    Parts again = splash();  // the menu visited again after a level
    engine.runFrame();
    EXPECT_FALSE(again.object->activeSelf());
    EXPECT_FALSE(SplashScreen::isShowing());
}

}  // namespace shell
