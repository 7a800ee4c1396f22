#pragma once
// The level description's play button, shown only while the chosen level ("lvldesc") is
// open: always for level 1, for levels 2 to 12 while their lock key is 1 (hidden while it
// is 0; any other stored value leaves the button as it is). The recommended-car button
// follows the same rule, since it too leads on to the level. A level whose scene this
// build lacks shows its coming-soon notice instead of both, and a locked one its lock notice.

#include "platform/engine.h"

namespace menus {
class LevelDescriptionPanel : public engine::Component {
public:
    engine::Ref<engine::SceneObject> playButton;
    engine::Ref<engine::SceneObject> recommendedCarButton;
    /// Shown for a level that is not in this build yet.
    engine::Ref<engine::SceneObject> comingSoon;
    /// Shown for a built level that is still locked.
    engine::Ref<engine::SceneObject> locked;

    void describe(engine::Fields& f) override;
    void onFrame() override;
};

}  // namespace menus
