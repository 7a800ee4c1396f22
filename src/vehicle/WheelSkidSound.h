#pragma once
// The squeal of a slipping tyre. With shared sources (the settings' choice) the wheels of a
// car share one "Skid Sound AudioSource" and the wheel that slips most drives it; otherwise
// every wheel has its own at its place.

#include "platform/audio.h"
#include "platform/engine.h"

namespace vehicle {
class CarWheel;

class WheelSkidSound {
public:
    /// Slip at which the squeal is at full volume, above the wheel's startSlipValue.
    static constexpr double kFullSlip = 1.0;

    /// Finds or makes the source for the wheel (at its creation).
    static void setUp(CarWheel& wheel);
    /// One physics step of the sound: it fades in with the slip above startSlipValue while the
    /// car moves, lowering its pitch as it grows, and fades out and stops without.
    static void step(CarWheel& wheel, double bodySpeed);
};

}  // namespace vehicle
