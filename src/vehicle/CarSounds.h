#pragma once
// The car's sound sources: made at creation, moved with the engine every step and with
// speed, brakes and horn every frame.

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace vehicle {
class CarController;

class CarSounds {
public:
    /// The sources, below the car's "All Audio Sources"; empty until created.
    engine::Ref<engine::AudioSource> engineStartSound, engineSoundHigh, engineSoundMed, engineSoundLow,
        engineSoundIdle, engineSoundHighOff, engineSoundMedOff, engineSoundLowOff, gearShiftingSound, crashSound,
        reversingSound, windSound, brakeSound, nitrousSound, blowSound, turboSound, hornSound, exhaustPopSound;
    /// Time the current lift-off pops have gone on, s.
    double flameTime = 0;

    void create(CarController& car);
    /// Engine volumes and pitch from the engine speed and gas, every physics step.
    void engineStep(CarController& car);
    /// Wind, brakes and horn, every frame.
    void frame(CarController& car);
    /// The blow-off source, made on first use.
    engine::AudioSource* ensureBlowSource(CarController& car);
    /// The crash sound of a contact: "Crash Sound AudioSource" playing `clip` once, louder
    /// the harder the hit (the contact's relative speed, m/s).
    void playCrash(CarController& car, const engine::Contact& contact, const std::shared_ptr<engine::AudioClip>& clip);
    /// How loud a hit at `impactSpeed` m/s sounds, as a share of the settings' crash volume:
    /// a quarter at the least speed that counts, all of it from 20 m/s on.
    static double crashLoudness(double impactSpeed, double minimumSpeed);
    /// One of `clips`, drawn from a stream of the sounds' own so that what is heard never
    /// changes a seeded run; nullptr for none.
    static std::shared_ptr<engine::AudioClip> pick(const std::vector<std::shared_ptr<engine::AudioClip>>& clips);
    /// The exhaust pops and bangs now: on a lift-off high in the rev range (at most half a
    /// second), during a gear change under load, and while the nitrous burns.
    bool exhaustPopping(const CarController& car) const;

private:
    void exhaustFrame(CarController& car);
    bool shiftPop_ = false;  // the gear change now running was taken high in the revs
    bool wasChanging_ = false;
    static inline engine::ClassField<uint64_t> draws_{0};
};

}  // namespace vehicle
