#include "shell/ButtonClickSound.h"

#include "shell/InterfaceSound.h"
#include "kit/HighwaySettings.h"
#include "platform/audio.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

void ButtonClickSound::messages(MessageTable<ButtonClickSound>& t) { t.on<&ButtonClickSound::playClick>("PlaySound"); }

void ButtonClickSound::onCreate() {
    button = getComponent<Button>();
    if (Button* b = button.get()) listener_ = b->onClick.addListener([this](const MessageArg&) { playClick(); });
}

void ButtonClickSound::onDestroy() {
    if (Button* b = button.get(); b && listener_) b->onClick.removeListener(listener_);
    listener_ = 0;
}

void ButtonClickSound::playClick() {
    // The listener's pause is not asked: the pause menu, the results and the revive offer
    // all stand over a paused listener, and their buttons would never be heard.
    if (!SoundSetting::isOn() || !findWithTag("MainCamera")) return;
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    if (!kit) return;
    if (AudioSource* source = InterfaceSound::shared(kit->buttonClickAudioClip, false, false)) source->play();
}

}  // namespace shell
