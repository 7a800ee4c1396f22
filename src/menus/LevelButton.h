#pragma once
// A button of the level list: its marks say whether the level is still locked or not in
// this build yet, refreshed whenever the list is shown. The button itself always opens the
// level's description, which tells the player more.

#include "platform/engine.h"

namespace menus {
class LevelButton : public engine::Component {
public:
    /// The level this button opens (1 to 12).
    int level = 1;
    engine::Ref<engine::SceneObject> lockedMark;
    engine::Ref<engine::SceneObject> comingSoonMark;

    void describe(engine::Fields& f) override;
    void onEnable() override;
};

}  // namespace menus
