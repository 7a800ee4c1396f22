#include "levels/LevelScenery.h"

namespace levels {
using namespace engine;

double LevelScenery::FinishDistance(int level) {
    switch (level) {
        case 1: return 6000;
        case 2:
        case 3:
        case 4:
        case 5: return 10000;
        case 6:
        case 7:
        case 9:
        case 10: return 15000;
        case 8:
        case 11: return 20000;
        default: return 0;
    }
}

void LevelScenery::onFirstFrame() {
    SceneObject* finish = findWithTag("TagMissionCompleted");
    if (const double z = FinishDistance(Scenes::activeIndex()); finish && z > 0)
        finish->transform().setPosition(Vec3(0, kFinishHeight, z));
    for (const Ref<SceneObject>& o : GameObj)
        if (SceneObject* scenery = o.get()) scenery->setActive(true);
}

}  // namespace levels
