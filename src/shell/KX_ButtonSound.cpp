/*
 * Plays the kit's click sound when the button on the same object is clicked or a PlaySound message
 * arrives. The listener added in onCreate captures this, so onDestroy has to remove it before the
 * component goes.
 */
#include "shell/KX_ButtonSound.h"

#include "levelplay/KX_InterfaceSound.h"
#include "levelplay/KX_TarvossProperties.h"
#include "platform/audio.h"
#include "shell/SoundSetting.h"

using namespace engine;

void KX_ButtonSound::messages(MessageTable<KX_ButtonSound>& t) { t.on<&KX_ButtonSound::PlaySound>("PlaySound"); }

void KX_ButtonSound::onCreate() {
    button = getComponent<Button>();
    if (Button* b = button.get()) listener_ = b->onClick.addListener([this](const MessageArg&) { PlaySound(); });
}

void KX_ButtonSound::onDestroy() {
    if (Button* b = button.get(); b && listener_) b->onClick.removeListener(listener_);
    listener_ = 0;
}

void KX_ButtonSound::PlaySound() {
    // A paused listener silences the click here, before any source is looked up.
    if (!SoundSetting::isOn() || !findWithTag("MainCamera") || AudioListener::pause()) return;
    const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
    if (!kit) return;
    if (AudioSource* source = KX_InterfaceSound::Shared(kit->buttonClickAudioClip, false, false)) source->play();
}
