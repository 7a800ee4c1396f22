/*
 * Sets both marks each time the button is enabled, and a level without a scene gets only the
 * coming-soon mark, even when its lock is still closed.
 */
#include "menus/LevelButton.h"

#include "menus/LevelCatalogue.h"

namespace menus {
using namespace engine;

void LevelButton::describe(Fields& f) {
    f("level", level, engine::between(1, 12));
    f("lockedMark", lockedMark);
    f("comingSoonMark", comingSoonMark);
}

void LevelButton::onEnable() {
    const bool built = LevelCatalogue::isBuilt(level);
    if (SceneObject* mark = comingSoonMark.get()) mark->setActive(!built);
    if (SceneObject* mark = lockedMark.get()) mark->setActive(built && !LevelCatalogue::isUnlocked(level));
}

}  // namespace menus
