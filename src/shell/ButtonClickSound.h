#pragma once
// The click of a menu button: the kit's button sound, played on every click of the button
// on this object while sound is on ("soundz" 0) and the scene has a main camera, also over
// a paused game. It ignores the listener's pause and volume like every interface sound,
// and never holds up the button's own operations, which run first.

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class ButtonClickSound : public engine::Component {
public:
    /// The button on this object, found when created.
    engine::Ref<engine::Button> button;

    /// Plays the click now, when the sound rules allow it.
    void playClick();

    static void messages(engine::MessageTable<ButtonClickSound>& t);
    void onCreate() override;
    void onDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace shell
