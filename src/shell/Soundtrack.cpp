/*
 * Picks a track by a keyed random draw and sets up the source that plays it, with one draw counter
 * shared by all callers.
 */
#include "shell/Soundtrack.h"

#include "vehicle/CarAudioSources.h"

namespace shell {
using namespace engine;

int Soundtrack::pick(int count) {
    // Returns before the counter moves, so a one-track list does not shift later picks.
    if (count <= 1) return 0;
    return Random::fromKey(Engine::get().config().seed + 0x9E3779B97F4A7C15ull * (++draws_.get()), count);
}

AudioSource* Soundtrack::start(SceneObject& carrier, std::string_view name,
                               const std::vector<std::shared_ptr<AudioClip>>& clips, double volume) {
    // Must come before the pick, which returns index 0 even for a count of 0.
    if (clips.empty()) return nullptr;
    const auto& clip = clips[static_cast<size_t>(pick(static_cast<int>(clips.size())))];
    AudioSource* music = vehicle::CarAudioSources::newAudioSource(carrier, name, 0, 0, volume, clip, true, true, false);
    if (music) {
        music->ignoreListenerPause = true;
        music->ignoreListenerVolume = true;
        music->bus = AudioBus::Music;
    }
    return music;
}

}  // namespace shell
