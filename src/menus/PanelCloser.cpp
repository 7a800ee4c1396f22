/*
 * Handles "CrossCall" by hiding the button's grandparent; with fewer than two levels above,
 * nothing happens.
 */
#include "menus/PanelCloser.h"

namespace menus {

void PanelCloser::messages(engine::MessageTable<PanelCloser>& t) { t.on<&PanelCloser::crossCall>("CrossCall"); }

void PanelCloser::crossCall() {
    engine::SceneObject* parent = object().parent();
    if (engine::SceneObject* panel = parent ? parent->parent() : nullptr) panel->setActive(false);
}

}  // namespace menus
