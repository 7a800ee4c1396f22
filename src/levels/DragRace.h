#pragma once
// The one-opponent race with a rubber band: a player who pulls more than 10 m ahead finds the
// rival set back to 10 m behind and on its fast setting; a rival that pulls more than 10 m
// ahead is put on its slow setting. Within the margin the last setting stays.

#include <vector>

#include "platform/engine.h"

namespace levels {

class DragRace : public engine::Component {
public:
    /// The rival's engine and cap, km/h and N m and rpm.
    struct Setting {
        double maximumSpeed;
        double engineTorque;
        double maxEngineRpm;
    };
    static constexpr Setting kFast{185, 3000, 10000};
    static constexpr Setting kSlow{140, 2000, 7000};
    /// Lead along the road that switches the rival's setting, m.
    static constexpr double kLeadMargin = 10;

    /// Every object tagged "Player" when the player car was looked up.
    std::vector<engine::Ref<engine::SceneObject>> playerCars;
    /// The player car (the root of the first of them) and the rival, tagged "RaceCar".
    engine::Ref<engine::SceneObject> playerCar;
    engine::Ref<engine::SceneObject> opponentCar;

    void describe(engine::Fields& f) override;
    void onFrame() override;

    /// Puts a car's controller and AI driver on a setting.
    static void apply(engine::SceneObject& car, const Setting& setting);
};

}  // namespace levels
