#pragma once
// The garage's orbit: the object turns by a fixed half degree about its vertical axis every
// frame, carrying the showroom camera round the car on show.

#include "platform/engine.h"

namespace menus {
class TurntableCamera : public engine::Component {
public:
    /// Degrees per frame.
    double degreesPerFrame = 0.5;

    void describe(engine::Fields& f) override { f("degreesPerFrame", degreesPerFrame); }
    void onFrame() override;
};

}  // namespace menus
