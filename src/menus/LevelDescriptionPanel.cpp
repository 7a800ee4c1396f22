/*
 * Reads the chosen level every frame and shows it as coming soon, open or locked, so a lock that
 * changes while the panel is up shows without a message.
 */
#include "menus/LevelDescriptionPanel.h"

#include "kit/LevelRules.h"
#include "menus/LevelCatalogue.h"
#include "platform/prefs.h"

namespace menus {
using namespace engine;

namespace {
// Acts only on a difference, so the calls made every frame do not switch objects needlessly.
void show(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get(); p && p->activeSelf() != active) p->setActive(active);
}
}  // namespace

void LevelDescriptionPanel::describe(Fields& f) {
    f("PlayBtn", playButton);
    f("RecommendedBtn", recommendedCarButton);
    f("ComingSoon", comingSoon);
    f("Locked", locked);
}

void LevelDescriptionPanel::onFrame() {
    const int level = Prefs::getInt("lvldesc");
    if (level < kit::kFirstLevel || level > kit::kLastLevel) return;
    if (!LevelCatalogue::isBuilt(level)) {
        show(playButton, false);
        show(recommendedCarButton, false);
        show(locked, false);
        show(comingSoon, true);
        return;
    }
    show(comingSoon, false);
    int open = 1;  // level 1 has no lock
    if (const char* key = LevelCatalogue::lockKey(level)) open = Prefs::getInt(key);
    // Any other stored value leaves the buttons and the locked mark as they were.
    if (open != 0 && open != 1) return;
    show(playButton, open == 1);
    show(recommendedCarButton, open == 1);
    show(locked, open == 0);
}

}  // namespace menus
