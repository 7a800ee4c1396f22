#pragma once
// Lays a row of copies of one object along the road centre line, once before the first
// frame: every 100 m from 100 m to 20900 m, 1 m up, under this component's object.

#include "platform/engine.h"

namespace levels {
class RowOfCopies : public engine::Component {
public:
    /// The object copied.
    engine::Ref<engine::SceneObject> copied;

    static constexpr double kSpacing = 100;  ///< m
    static constexpr double kLast = 20900;   ///< m, z of the last copy
    static constexpr double kHeight = 1;     ///< m

    void describe(engine::Fields& f) override { f("instObject", copied); }
    void onFirstFrame() override;
};

}  // namespace levels
