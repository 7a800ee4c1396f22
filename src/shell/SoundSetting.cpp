/*
 * Turns the stored choice into listener state. The preference is read afresh at each call and
 * nothing is cached, so a changed value takes effect at the next apply.
 */
#include "shell/SoundSetting.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace shell {
using namespace engine;

namespace {
constexpr int kSoundOn = 0, kMuted = 1;
}  // namespace

bool SoundSetting::isOn() { return Prefs::getInt("soundz") == kSoundOn; }

void SoundSetting::applyToListener() {
    const int soundz = Prefs::getInt("soundz");
    if (soundz == kSoundOn) AudioListener::setPause(false);
    else if (soundz == kMuted) AudioListener::setPause(true);
}

void SoundSetting::applyToListenerAndCamera() {
    const int soundz = Prefs::getInt("soundz");
    // applyChoice takes a bool, so without this test for the two known values a stored 2 would
    // count as muted.
    if (soundz == kSoundOn || soundz == kMuted) applyChoice(soundz == kSoundOn);
}

void SoundSetting::applyChoice(bool soundOn) {
    AudioListener::setPause(!soundOn);
    if (SceneObject* camera = findWithTag("MainCamera"))
        if (AudioListener* listener = camera->getComponentInChildren<AudioListener>(true)) listener->setEnabled(soundOn);
}

}  // namespace shell
