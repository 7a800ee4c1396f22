#pragma once
// The police car's roof lights: the two lights take turns, 0.4 s each, for as long as the car
// is on the road.

#include "platform/engine.h"

namespace levels {

class PoliceRoofLights : public engine::Component {
public:
    /// s each light stays on.
    static constexpr double kPeriod = 0.4;

    engine::Ref<engine::SceneObject> greenLight;
    engine::Ref<engine::SceneObject> redLight;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;

private:
    engine::Sequence alternate();
};

}  // namespace levels
