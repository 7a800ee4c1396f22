#include "shell/SoundButton.h"

#include <vector>

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

void SoundButton::describe(Fields& f) {
    f("_controllerType", choice);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", button);
    f("defCol", chosenColor);
}

void SoundButton::messages(MessageTable<SoundButton>& t) {
    t.on<&SoundButton::choose>("OnClick");
    t.on<&SoundButton::refresh>("Check");
}

void SoundButton::onFirstFrame() {
    button = getComponent<Button>();
    if (Graphic* image = setting_colors::imageOf(button.get())) chosenColor = image->color;
    refresh();
}

void SoundButton::refresh() {
    Graphic* image = setting_colors::imageOf(button.get());
    auto colour = [&](bool chosen) {
        if (image) image->color = chosen ? chosenColor : setting_colors::kNotChosen;
    };
    // Only the two values the buttons write mean anything; any other leaves all as it is.
    const int soundz = Prefs::getInt("soundz");
    if (soundz == 0) colour(choice == Choice::SoundOn);
    else if (soundz == 1) colour(choice == Choice::SoundOff);
    SoundSetting::applyToListener();
}

void SoundButton::choose() {
    const bool on = choice == Choice::SoundOn;
    Prefs::setInt("soundz", on ? 0 : 1);
    SoundSetting::applyChoice(on);
    std::vector<SoundButton*> buttons;
    findObjectsOfType(buttons);
    for (SoundButton* b : buttons) b->refresh();
}

}  // namespace shell
