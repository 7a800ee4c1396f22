#include "shell/SoundButton.h"

#include <vector>

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

void SoundButton::describe(Fields& f) {
    f("_controllerType", _controllerType);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", sprite);
    f("defCol", defCol);
}

void SoundButton::messages(MessageTable<SoundButton>& t) {
    t.on<&SoundButton::OnClick>("OnClick");
    t.on<&SoundButton::Check>("Check");
}

void SoundButton::onFirstFrame() {
    sprite = getComponent<Button>();
    if (Graphic* image = setting_colors::imageOf(sprite.get())) defCol = image->color;
    Check();
}

void SoundButton::Check() {
    Graphic* image = setting_colors::imageOf(sprite.get());
    auto colour = [&](bool chosen) {
        if (image) image->color = chosen ? defCol : setting_colors::kNotChosen;
    };
    // Only the two values the buttons write mean anything; any other leaves all as it is.
    const int soundz = Prefs::getInt("soundz");
    if (soundz == 0) colour(_controllerType == controllerType::soundon);
    else if (soundz == 1) colour(_controllerType == controllerType::soundoff);
    SoundSetting::applyToListener();
}

void SoundButton::OnClick() {
    const bool on = _controllerType == controllerType::soundon;
    Prefs::setInt("soundz", on ? 0 : 1);
    SoundSetting::applyChoice(on);
    std::vector<SoundButton*> buttons;
    findObjectsOfType(buttons);
    for (SoundButton* b : buttons) b->Check();
}

}  // namespace shell
