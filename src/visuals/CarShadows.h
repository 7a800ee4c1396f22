#pragma once
// The shadows of the cars on the road: every car's body (the renderer its lamps glow on)
// casts one. Cars come and go with the traffic pool, so the scene's cars are looked over
// again every second (a flag on each body; only drawing pays for the shadows).

#include <vector>

#include "platform/engine.h"

namespace vehicle {
class LampGlow;
}

namespace visuals {

class CarShadows : public engine::Component {
public:
    /// Seconds between looks for new cars.
    double period = 1.0;

    void describe(engine::Fields& f) override { f("period", period, engine::atLeast(0.1)); }
    void onFirstFrame() override;
    /// Marks the body of every car in the scene as casting a shadow.
    void markCars();

private:
    std::vector<vehicle::LampGlow*> lamps_;  // kept between looks
};

}  // namespace visuals
