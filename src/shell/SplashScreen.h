#pragma once
// The splash in front of the main menu when the game starts: a percentage that climbs in
// six timed, partly random steps to 100 in 6.5 s of game time. It shows once per start of
// the game; the menu behind it is already built and takes over when it ends.

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class SplashScreen : public engine::Component {
public:
    /// The progress bar, 0 to 100 (scene data).
    engine::Ref<engine::Slider> slider;
    /// The percentage label (scene data).
    engine::Ref<engine::Text> textValue;

    /// Ends the splash now and hands over to the scene behind it.
    void nextScene();
    /// A splash is on screen (menus ignore keys and pad buttons meanwhile).
    static bool isShowing();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<SplashScreen>& t);
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;

private:
    engine::Sequence climb();
    void showValue();

    /// The splash has run in this start of the game; a return to the menu skips it.
    static inline engine::ClassField<bool> shown_{false};
    static inline engine::ClassField<int> showing_{0};
};

}  // namespace shell
