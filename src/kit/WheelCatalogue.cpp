/*
 * Loads the wheel record on first demand and hands out its entries by index; a failed load is not
 * remembered, so the next call to instance() tries again.
 */
#include "kit/WheelCatalogue.h"

namespace kit {
const WheelCatalogue* WheelCatalogue::instance() {
    if (!loaded.get()) loaded = engine::loadRecord<WheelCatalogue>("KX_Assets/KX_Wheels");
    return loaded.get();
}

const WheelCatalogue::Wheel* WheelCatalogue::at(int index) const {
    if (index < 0 || index >= static_cast<int>(wheels.size())) return nullptr;
    return &wheels[static_cast<size_t>(index)];
}

void WheelCatalogue::describe(engine::Fields& f) { f("wheels", wheels); }

void WheelCatalogue::Wheel::describe(engine::Fields& f) {
    f("wheel", wheel);
    f("unlocked", unlocked);
    f("price", price);
}

}  // namespace kit
