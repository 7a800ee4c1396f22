#pragma once
// One traffic template of a level and how many copies of it the pool keeps.

#include "platform/fields.h"

namespace traffic {
struct TrafficTemplate {
    /// A car template carrying a TrafficCar.
    engine::TemplateRef trafficCar;
    int frequency = 1;

    void describe(engine::Fields& f) {
        f("trafficCar", trafficCar);
        f("frequence", frequency);
    }
};

}  // namespace traffic
