/*
 * Creates audio sources at run time and attaches filters to them. Each source gets an object of
 * its own below one shared holder child, which is made on first need and found by name afterwards.
 * The returned pointer is what the filter functions take, since they add their component to the
 * source's object.
 */
#include "vehicle/CarAudioSources.h"

namespace vehicle {
using namespace engine;

AudioSource* CarAudioSources::newAudioSource(SceneObject& go, std::string_view audioName, double minDistance,
                                                   double maxDistance, double volume,
                                                   const std::shared_ptr<AudioClip>& audioClip, bool loop,
                                                   bool playNow, bool destroyAfterFinished) {
    SceneObject* holder = go.findChild("All Audio Sources");
    if (!holder) holder = &createObject("All Audio Sources", &go);

    SceneObject& sourceObject = createObject(audioName, holder);
    // The holder may have been made earlier, so the place is taken from `go` itself.
    sourceObject.transform().setPositionAndRotation(go.transform().position(), go.transform().rotation());
    // Set up while inactive, so the source's first enable already sees its clip and switches.
    sourceObject.setActive(false);
    AudioSource* source = sourceObject.addComponent<AudioSource>();
    source->minDistance = minDistance;
    source->maxDistance = maxDistance;
    source->volume = volume;
    source->clip = audioClip;
    source->loop = loop;
    source->dopplerLevel = 0.5;
    // Flat needs both distances at 0; 0 and 10 still gives a 3D source.
    source->spatialBlend = minDistance == 0 && maxDistance == 0 ? 0.0 : 1.0;
    source->playOnEnable = playNow;
    sourceObject.setActive(true);

    // The delay is one clip length, so a looping source with this switch ends after its first
    // pass.
    if (destroyAfterFinished) destroy(&sourceObject, audioClip ? audioClip->length() : 0.0);
    return source;
}

void CarAudioSources::newHighPassFilter(AudioSource* source, double freq, double /*level*/) {
    if (!source) return;
    source->object().addComponent<AudioHighPassFilter>()->cutoffFrequency = freq;
}

void CarAudioSources::newLowPassFilter(AudioSource* source, double freq) {
    if (!source) return;
    source->object().addComponent<AudioLowPassFilter>()->cutoffFrequency = freq;
}

}  // namespace vehicle
