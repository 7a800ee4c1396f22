#pragma once
// One of the two sound buttons of a settings page: sound on or muted ("soundz" 0 or 1).
// A click stores the choice and applies it at once; each button shows the chosen option in
// its own colour and the other one grey. The muted setting pauses the audio listener, so
// the cars and the world fall silent while the music and the interface sounds go on; a
// click also switches the main camera's listener, which silences the music too.

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class SoundButton : public engine::Component {
public:
    enum class Choice { SoundOn, SoundOff };

    /// Which of the two buttons this is (scene data).
    Choice choice = Choice::SoundOn;
    /// The button on this object, found before the first frame.
    engine::Ref<engine::Button> button;
    /// The button image's colour before the first frame: its colour while its option is chosen.
    engine::Color chosenColor = engine::Color::white();

    /// Stores this button's choice, applies it, and recolours every sound button.
    void choose();
    /// Colours this button from "soundz" and pauses or resumes the listener by it.
    void refresh();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<SoundButton>& t);
    void onFirstFrame() override;
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::SoundButton::Choice> {
    static constexpr std::array names{"soundon", "soundoff"};
};
