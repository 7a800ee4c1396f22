/*
 * Places the object tagged TagMissionCompleted from the active level rules, then activates the
 * scenery; a finishDistance of zero or less leaves that object where the scene put it.
 */
#include "levels/LevelScenery.h"

#include "kit/LevelRules.h"

namespace levels {
using namespace engine;

void LevelScenery::onFirstFrame() {
    SceneObject* finish = findWithTag("TagMissionCompleted");
    if (const double z = kit::activeLevelRules().finishDistance; finish && z > 0)
        finish->transform().setPosition(Vec3(0, kFinishHeight, z));
    for (const Ref<SceneObject>& o : scenery)
        if (SceneObject* part = o.get()) part->setActive(true);
}

}  // namespace levels
