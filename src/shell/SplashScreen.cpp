#include "shell/SplashScreen.h"

#include <string>

namespace shell {
using namespace engine;

namespace {
struct Step {
    int lowest, highestExcluded;
    double waitSeconds;
};
constexpr Step kSteps[] = {{1, 10, 1.0}, {11, 25, 1.5}, {26, 50, 1.0}, {51, 75, 1.5}, {76, 100, 1.0}, {100, 100, 0.5}};
}  // namespace

void SplashScreen::describe(Fields& f) {
    f("slider", slider);
    f("textvalue", textValue);
}

void SplashScreen::messages(MessageTable<SplashScreen>& t) { t.on<&SplashScreen::nextScene>("NextScene"); }

bool SplashScreen::isShowing() { return showing_.get() > 0; }

void SplashScreen::onEnable() { showing_ = showing_.get() + 1; }
void SplashScreen::onDisable() { showing_ = showing_.get() - 1; }

void SplashScreen::onFirstFrame() {
    if (shown_.get()) {
        object().setActive(false);
        return;
    }
    shown_ = true;
    showValue();
    startSequence(climb());
}

void SplashScreen::showValue() {
    Slider* bar = slider.get();
    Text* label = textValue.get();
    if (bar && label) label->text = std::to_string(static_cast<int>(bar->value())) + "%";
}

Sequence SplashScreen::climb() {
    for (const Step& step : kSteps) {
        if (Slider* bar = slider.get()) bar->setValue(LooksRandom::range(step.lowest, step.highestExcluded));
        showValue();
        co_await WaitSeconds{step.waitSeconds};
    }
    nextScene();
}

void SplashScreen::nextScene() {
    shown_ = true;
    // The menu is the scene behind the splash (scene 0): the splash steps aside instead of
    // loading another scene, as levels 1 to 12 take the indices after it.
    object().setActive(false);
}

}  // namespace shell
