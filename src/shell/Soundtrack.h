#pragma once
// The music of a scene: one track picked from a list and looped on a flat source that
// ignores the listener's pause and volume, so a muted listener (the cars and the world
// silenced) leaves it playing. Muting the sound also switches the main camera's listener
// off (SoundSetting), which silences the music with everything else.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace shell {
struct Soundtrack {
    /// A looping source named `name` on `carrier` playing one of `clips` at `volume`;
    /// nullptr when the list is empty.
    static engine::AudioSource* start(engine::SceneObject& carrier, std::string_view name,
                                      const std::vector<std::shared_ptr<engine::AudioClip>>& clips, double volume);
    /// Which of `count` tracks to play. The pick draws from a stream of its own, seeded
    /// with the run's seed, so that choosing music never changes the traffic of a seeded run.
    static int pick(int count);

private:
    static inline engine::ClassField<uint64_t> draws_{0};
};

}  // namespace shell
