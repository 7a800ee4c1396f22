#pragma once
// The interface's own sounds: the results rows' slide and count and the near-miss popups.
// They play only while sound is on (SoundSetting) and ignore the listener's pause and volume, so they are
// heard over a frozen, silenced level.

#include <memory>

#include "platform/audio.h"
#include "platform/engine.h"

namespace shell {
struct InterfaceSound {
    /// A flat source of `clip` on a new child of `carrier` named after the clip, at volume 1.
    /// `playNow` starts it at once; `destroyAfterFinished` removes it after the clip's length
    /// (game time). nullptr without a clip.
    static engine::AudioSource* create(engine::SceneObject& carrier, const std::shared_ptr<engine::AudioClip>& clip,
                                       bool loop, bool playNow, bool destroyAfterFinished);
    /// The source of the active object named after `clip`, so rows share one; else a new one
    /// on the main camera (kept for the scene). nullptr without a clip or a main camera.
    static engine::AudioSource* shared(const std::shared_ptr<engine::AudioClip>& clip, bool loop, bool playNow);
};

}  // namespace shell
