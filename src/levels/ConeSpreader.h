#pragma once
// Spreads the groups of road cones below its object along the road, once before the first
// frame: child i goes to z = 200 (i + 1) m, keeping its x and y.

#include "platform/engine.h"

namespace levels {
class ConeSpreader : public engine::Component {
public:
    /// Distance between cone groups along the road, m; the first stands at one spacing.
    static constexpr double kSpacing = 200;

    void onFirstFrame() override;
};

}  // namespace levels
