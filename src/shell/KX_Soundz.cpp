/*
 * A button for sound on or sound off, sharing the "soundz" key with its counterpart. OnClick
 * stores the choice, hands it to SoundSetting and runs Check on each such button found in the
 * scene; Check repaints from the key and applies the setting to the listener.
 */
#include "shell/KX_Soundz.h"

#include <vector>

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/KX_ButtonColors.h"
#include "shell/SoundSetting.h"

using namespace engine;

void KX_Soundz::describe(Fields& f) {
    f("_controllerType", _controllerType);
    // Found before the first frame; listed for copies and dumps.
    f("sprite", sprite);
    f("defCol", defCol);
}

void KX_Soundz::messages(MessageTable<KX_Soundz>& t) {
    t.on<&KX_Soundz::OnClick>("OnClick");
    t.on<&KX_Soundz::Check>("Check");
}

void KX_Soundz::onFirstFrame() {
    sprite = getComponent<Button>();
    // The original colour must be saved before Check can replace it with kNotChosen.
    if (Graphic* image = kx_buttons::imageOf(sprite.get())) defCol = image->color;
    Check();
}

void KX_Soundz::Check() {
    Graphic* image = kx_buttons::imageOf(sprite.get());
    auto colour = [&](bool chosen) {
        if (image) image->color = chosen ? defCol : kx_buttons::kNotChosen;
    };
    // Only the two values the buttons write mean anything; any other leaves all as it is.
    const int soundz = Prefs::getInt("soundz");
    if (soundz == 0) colour(_controllerType == controllerType::soundon);
    else if (soundz == 1) colour(_controllerType == controllerType::soundoff);
    SoundSetting::applyToListener();
}

void KX_Soundz::OnClick() {
    const bool on = _controllerType == controllerType::soundon;
    // The key is inverted: 0 means sound on and 1 means sound off.
    Prefs::setInt("soundz", on ? 0 : 1);
    SoundSetting::applyChoice(on);
    std::vector<KX_Soundz*> buttons;
    findObjectsOfType(buttons);
    for (KX_Soundz* b : buttons) b->Check();
}
