#include "levels/RowOfCopies.h"

namespace levels {
using namespace engine;

void RowOfCopies::onFirstFrame() {
    const SceneObject* original = copied.get();
    if (!original) return;
    // Counted in whole steps so the row ends exactly at kLast.
    const int copies = static_cast<int>(kLast / kSpacing);
    for (int i = 1; i <= copies; ++i) {
        SceneObject* copy = instantiate(*original, Vec3(0, kHeight, kSpacing * i), Quat::identity());
        if (copy) copy->setParent(&object(), true);
    }
}

}  // namespace levels
