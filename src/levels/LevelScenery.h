#pragma once
// Puts the finish line at the level's goal distance and switches on the level's scenery,
// once before the first frame, so one scene layout serves levels with different goals.

#include <vector>

#include "platform/engine.h"

namespace levels {
class LevelScenery : public engine::Component {
public:
    /// Scenery switched on at the start, in this order.
    std::vector<engine::Ref<engine::SceneObject>> scenery;

    /// Height of the finish line, m (just under the asphalt).
    static constexpr double kFinishHeight = -0.02;

    void describe(engine::Fields& f) override { f("GameObj", scenery); }
    void onFirstFrame() override;
};

}  // namespace levels
