#pragma once
// At night the player's car would be a dark shape on a dark road, lit only where a street
// lamp passes: a soft light above and behind it, on the camera's side, keeps its paint
// readable and pools on the road around it. It follows whichever car the player drives and
// is there only in night levels whose frames are drawn, above the lowest quality level; it is
// lit per vertex, so it takes no per-pixel light from the lamps.

#include "platform/engine.h"
#include "platform/rendering.h"

namespace visuals {

class NightFillLight : public engine::Component {
public:
    /// Where the light sits in the player car's frame, m.
    engine::Vec3 offset{0, 2.6, -3.4};
    double intensity = 0.9;
    double range = 9;  ///< m
    engine::Color color{1.0f, 0.94f, 0.86f, 1.0f};

    /// The light while it is on, nullptr otherwise.
    const engine::Light* light() const { return light_.get(); }

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onLateFrame() override;

private:
    engine::Ref<engine::Light> light_;
};

}  // namespace visuals
