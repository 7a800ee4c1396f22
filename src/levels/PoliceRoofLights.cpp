/*
 * Blinks two lamps from one endless coroutine, started on the first frame, that sleeps between
 * switches instead of counting time in a per-frame method.
 */
#include "levels/PoliceRoofLights.h"

#include "platform/rendering.h"

namespace levels {
using namespace engine;

namespace {

// A lamp that is unset or has no Light is skipped, so the other keeps blinking.
void light(const Ref<SceneObject>& lamp, bool on) {
    if (SceneObject* o = lamp.get())
        if (Light* l = o->getComponent<Light>()) l->setEnabled(on);
}

}  // namespace

void PoliceRoofLights::describe(Fields& f) {
    f("GreenLight", greenLight);
    f("RedLight", redLight);
}

void PoliceRoofLights::onFirstFrame() { startSequence(alternate()); }

Sequence PoliceRoofLights::alternate() {
    for (;;) {
        light(greenLight, true);
        light(redLight, false);
        co_await WaitSeconds{kPeriod};
        light(redLight, true);
        light(greenLight, false);
        co_await WaitSeconds{kPeriod};
    }
}

}  // namespace levels
