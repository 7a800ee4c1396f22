/*
 * Keeps six panels in an enum-indexed array, where showOnly and isActive both go through get and
 * tolerate unset entries.
 */
#include "menus/PanelChain.h"

namespace menus {

void PanelChain::describe(engine::Fields& f) {
    f("ExitPanel", panels[Exit]);
    f("MainMenu", panels[Main]);
    f("CarSelection", panels[CarSelection]);
    f("Settings", panels[Settings]);
    f("Levels", panels[Levels]);
    f("LevelsDescryption", panels[LevelsDescription]);
}

bool PanelChain::isActive(Panel p) const {
    engine::SceneObject* o = get(p);
    // A panel switched on beneath an inactive parent counts as not active.
    return o && o->activeInHierarchy();
}

void PanelChain::setActive(Panel p, bool active) {
    if (engine::SceneObject* o = get(p)) o->setActive(active);
}

void PanelChain::showOnly(Panel on) {
    for (int p = 0; p < Count; ++p)
        if (p != on) setActive(static_cast<Panel>(p), false);
    setActive(on, true);
}

}  // namespace menus
