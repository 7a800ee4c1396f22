#pragma once
// The six full-screen panels of the main menu that take turns on screen: the exit
// confirmation, the main menu, the garage, the pre-race settings, the level list and the
// level description. The menu controller, the level catalogue and the back key each hold
// them and switch them the same way: one on, the other five off.

#include <array>

#include "platform/engine.h"

namespace menus {
struct PanelChain {
    enum Panel { Exit, Main, CarSelection, Settings, Levels, LevelsDescription, Count };

    std::array<engine::Ref<engine::SceneObject>, Count> panels;

    /// Adds the six fields under their scene names ("ExitPanel", "MainMenu", ...).
    void describe(engine::Fields& f);

    engine::SceneObject* get(Panel p) const { return panels[p].get(); }
    /// The panel is set and active in the scene.
    bool isActive(Panel p) const;
    /// Hides the other five and shows `on` (hidden first, so the shown one is the last
    /// to change); a panel the scene did not set is skipped.
    void showOnly(Panel on);
    /// Shows or hides one panel.
    void setActive(Panel p, bool active);
};

}  // namespace menus
