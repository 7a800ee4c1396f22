#pragma once
// One road segment template of the road pool.

#include "platform/fields.h"
#include "platform/component.h"

namespace road {
struct RoadSegment {
    /// A road segment placed in the scene; the pool lays copies of it and hides it.
    engine::Ref<engine::SceneObject> roadObject;

    void describe(engine::Fields& f) { f("roadObject", roadObject); }
};

}  // namespace road
