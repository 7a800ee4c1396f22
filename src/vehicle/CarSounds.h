#pragma once
// The car's sound sources: made at creation, moved with the engine every step and with
// speed, brakes and horn every frame.

#include "platform/audio.h"
#include "platform/engine.h"

namespace vehicle {
class CarController;

class CarSounds {
public:
    /// The sources, below the car's "All Audio Sources"; empty until created.
    engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow,
        engineSoundIdle, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff, gearShiftingSound, crashSound,
        reversingSound, windSound, brakeSound, nitrousSound, blowSound, turboSound, hornSound;

    void create(CarController& car);
    /// Engine volumes and pitch from the engine speed and gas, every physics step.
    void engineStep(CarController& car);
    /// Wind, brakes and horn, every frame.
    void frame(CarController& car);
    /// The blow-off source, made on first use.
    engine::AudioSource* ensureBlowSource(CarController& car);
};

}  // namespace vehicle
