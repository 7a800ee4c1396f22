#pragma once
// A finish line that numbers the racing cars in the order they cross it: each car's position
// marker (tagged "3dText", a trigger with a world text below a background) gets 1, 2, 3, …
// and its background is shown. A marker that crosses twice gets a second, higher number.

#include "platform/engine.h"

namespace levels {

class FinishOrder : public engine::Component {
public:
    /// The number the next marker to cross receives.
    int pos = 1;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace levels
