/*
 * Switches six panels held in an array indexed by the enum, so one loop serves them all. enable
 * toggles a panel and goes through showOnly when opening; unset panels are passed over.
 */
#include "menus/OlderPanelSet.h"

namespace menus {
using namespace engine;

namespace {
void setActive(SceneObject* o, bool active) {
    if (o && o->activeSelf() != active) o->setActive(active);
}
}  // namespace

void OlderPanelSet::describe(Fields& f) {
    f("optionsMenu", panels[Options]);
    f("optionsMenu_PP", panels[OptionsPP]);
    f("carSelectionMenu", panels[CarSelection]);
    f("modsSelectionMenu", panels[ModsSelection]);
    f("sceneSelectionMenu", panels[SceneSelection]);
    f("creditsMenu", panels[Credits]);
}

OlderPanelSet::Panel OlderPanelSet::named(std::string_view name) const {
    // The first match in enum order wins; unset entries are skipped.
    for (int p = 0; p < Count; ++p)
        if (const SceneObject* o = panels[p].get(); o && o->name() == name) return static_cast<Panel>(p);
    return Count;
}

void OlderPanelSet::enable(Panel p) {
    // Count, which named returns for no match, is turned away before it can index the array.
    SceneObject* panel = p < Count ? get(p) : nullptr;
    if (!panel) return;
    if (panel->activeSelf()) {
        panel->setActive(false);
        return;
    }
    showOnly(p);
    if (p == ModsSelection) log("AA");
}

void OlderPanelSet::showOnly(Panel on) {
    for (int p = 0; p < Count; ++p)
        if (p != on) setActive(get(static_cast<Panel>(p)), false);
    setActive(get(on), true);
}

void OlderPanelSet::impCall() {
    SceneObject* page = get(OptionsPP);
    if (!page) return;
    // With exactly three children, child 2 is shown and the next step is skipped.
    if (page->childCount() > 2) page->child(2)->setActive(true);
    if (page->childCount() > 3) page->child(3)->setActive(false);
}

}  // namespace menus
