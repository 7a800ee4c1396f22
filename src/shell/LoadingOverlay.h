#pragma once
// The loading overlay: a progress image that fills by a fixed step every frame while the
// game prepares a scene behind it. Whoever loads a scene behind the overlay waits until
// the image is exactly full, so the overlay always runs its whole course (101 frames from
// empty, whatever the time scale). The listener is paused while it runs; at the end of a
// scene's first loading the sound setting comes back, and in the main menu the overlay
// then takes itself away.

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class LoadingOverlay : public engine::Component {
public:
    /// The progress image: the image on child 2 of this object, which the loaders read.
    engine::Ref<engine::Image> progressImage;

    /// Set when the class is first used and whenever an overlay runs its first frame;
    /// cleared when an overlay fills while it is set.
    static inline engine::ClassField<bool> firstLoading{true};

    void describe(engine::Fields& f) override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace shell
