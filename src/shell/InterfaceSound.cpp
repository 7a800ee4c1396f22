/*
 * Creates flat sources on the interface bus that ignore the listener's pause and volume. create
 * names each holder after its clip, and that name is what shared searches for before it falls back
 * to create on the main camera, so changing the naming would break the sharing.
 */
#include "shell/InterfaceSound.h"

#include "platform/prefs.h"

namespace shell {
using namespace engine;

AudioSource* InterfaceSound::create(SceneObject& carrier, const std::shared_ptr<AudioClip>& clip, bool loop,
                                       bool playNow, bool destroyAfterFinished) {
    if (!clip) return nullptr;
    SceneObject& holder = createObject(clip->name(), &carrier);
    // Set up while inactive, so the first enable already sees the clip and the switches.
    holder.setActive(false);
    AudioSource* source = holder.addComponent<AudioSource>();
    source->clip = clip;
    source->volume = 1;
    source->loop = loop;
    source->playOnEnable = playNow;
    source->spatialBlend = 0;
    source->ignoreListenerPause = true;
    source->ignoreListenerVolume = true;
    source->bus = AudioBus::Interface;
    holder.setActive(true);
    if (destroyAfterFinished) destroy(&holder, clip->length());
    return source;
}

AudioSource* InterfaceSound::shared(const std::shared_ptr<AudioClip>& clip, bool loop, bool playNow) {
    if (!clip) return nullptr;
    // A source found here is returned as it is: loop and playNow then have no effect. An object of
    // that name without a source falls through to a new one.
    if (SceneObject* named = find(clip->name()))
        if (AudioSource* source = named->getComponent<AudioSource>()) return source;
    SceneObject* camera = findWithTag("MainCamera");
    if (!camera) {
        log("KX_InterfaceSound: no main camera to carry the interface sounds");
        return nullptr;
    }
    return create(*camera, clip, loop, playNow, false);
}

}  // namespace shell
