#pragma once
// The loading overlay: a progress image that fills at a fixed pace while the game prepares
// a scene behind it. Whoever loads a scene behind the overlay waits until the image is
// exactly full, so the overlay always runs its whole course: 0.01 for every sixtieth of a
// second of real time, exactly full after 101/60 s (the 101st frame at 60 frames a second)
// whatever the time scale and the frame rate. The listener is paused while it runs; at the end of a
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

private:
    /// Real seconds since the overlay was last shown.
    double shownSeconds_ = 0;
};

}  // namespace shell
