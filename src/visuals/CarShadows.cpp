/*
 * Flags the renderer behind each lamp in the scene as a shadow caster, at the first frame and then
 * every period; lamps sharing a renderer repeat the same write.
 */
#include "visuals/CarShadows.h"

#include <vector>

#include "platform/rendering.h"
#include "platform/world.h"
#include "vehicle/LampGlow.h"

namespace visuals {

void CarShadows::onFirstFrame() {
    markCars();
    invokeRepeating(&CarShadows::markCars, period, period);
}

void CarShadows::markCars() {
    lamps_.clear();
    engine::findObjectsOfType(lamps_);
    for (vehicle::LampGlow* lamp : lamps_)
        if (engine::Renderer* body = lamp->lightRenderer.get()) body->castShadows = true;
}

}  // namespace visuals
