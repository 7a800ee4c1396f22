#pragma once
// One traffic template of a level and how many copies of it the pool keeps.

#include "platform/fields.h"

struct TrafficCars {
    /// A car template carrying a KX_TrafficCar.
    engine::TemplateRef trafficCar;
    int frequence = 1;

    void describe(engine::Fields& f) {
        f("trafficCar", trafficCar);
        f("frequence", frequence);
    }
};
