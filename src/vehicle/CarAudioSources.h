#pragma once
// Named audio sources on a car, gathered under its child "All Audio Sources".

#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/engine.h"

namespace vehicle {
class CarAudioSources {
public:
    /// A new child "audioName" of go's "All Audio Sources" (made when missing) at go's place,
    /// with a source of the given distances (m), volume, clip and looping; Doppler level 0.5,
    /// flat when both distances are 0, else 3D. `playNow` plays it at once and on every
    /// enable; `destroyAfterFinished` destroys the object after the clip (at once without one).
    static engine::AudioSource* newAudioSource(engine::SceneObject& go, std::string_view audioName, double minDistance,
                                               double maxDistance, double volume,
                                               const std::shared_ptr<engine::AudioClip>& audioClip, bool loop,
                                               bool playNow, bool destroyAfterFinished);

    /// Adds a high-pass filter with cut-off `freq` (Hz) to the source's object; nothing
    /// without a source. The engine's filter has no resonance, so `level` is not heard.
    static void newHighPassFilter(engine::AudioSource* source, double freq, double level);
    /// Adds a low-pass filter with cut-off `freq` (Hz); nothing without a source.
    static void newLowPassFilter(engine::AudioSource* source, double freq);
};

}  // namespace vehicle
