/*
 * Plays a tyre's squeal by easing one audio source's volume towards a target set by the wheel's
 * slip. setUp stores a source in the wheel, and step does nothing for a wheel without one. With
 * shared sources, the wheels of a car compare totalSlip each step and those that slip less leave
 * the source alone.
 */
#include "vehicle/WheelSkidSound.h"

#include "vehicle/CarAudioSources.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {
constexpr const char* kSourceName = "Skid Sound AudioSource";
constexpr double kFade = 5;        // per second of the way towards the target volume
constexpr double kStopBelow = 0.05;  // a fading squeal this quiet stops
constexpr double kMovingSpeed = 1;   // m/s; a car standing or creeping does not squeal
}  // namespace

void WheelSkidSound::setUp(CarWheel& wheel) {
    CarController* car = wheel.carController.get();
    if (!car || !wheel.settingsInstance) return;
    SceneObject& carObject = car->object();
    auto make = [&] {
        return CarAudioSources::newAudioSource(carObject, kSourceName, 5, 50, 0, wheel.audioClip, true, true, false);
    };
    // Own sources are placed at the wheel; a shared one is looked up by name, and a missing
    // holder, object or component leads to make().
    if (!wheel.settingsInstance->useSharedAudioSources) {
        AudioSource* own = make();
        own->transform().setPosition(wheel.transform().position());
        wheel.audioSource = own;
        return;
    }
    SceneObject* holder = carObject.findChild("All Audio Sources");
    SceneObject* shared = holder ? holder->findChild(kSourceName) : nullptr;
    AudioSource* source = shared ? shared->getComponent<AudioSource>() : nullptr;
    wheel.audioSource = source ? source : make();
}

void WheelSkidSound::step(CarWheel& wheel, double bodySpeed) {
    AudioSource* source = wheel.audioSource.get();
    if (!source) return;
    // A shared source follows the wheel that slips most; the others leave it alone.
    if (wheel.settingsInstance && wheel.settingsInstance->useSharedAudioSources)
        if (const CarController* car = wheel.carController.get())
            for (const Ref<CarWheel>& ref : car->allWheels)
                if (const CarWheel* other = ref.get(); other && other != &wheel && other->totalSlip > wheel.totalSlip)
                    return;
    // Share of the remaining way covered per step: with a 0.02 s step it is 0.1, so full volume
    // takes 29 steps to fall to kStopBelow. A wheel yields only to a strictly larger slip, so the
    // shared source still fades when all slips are equal.
    const double rate = CarController::step() * kFade;
    if (wheel.totalSlip <= wheel.startSlipValue) {
        source->volume = mathf::lerp(source->volume, 0, rate);
        if (source->volume <= kStopBelow && source->isPlaying()) source->stop();
        return;
    }
    if (source->clip != wheel.audioClip) source->clip = wheel.audioClip;
    if (!source->isPlaying()) source->play();
    if (bodySpeed <= kMovingSpeed) {
        source->volume = mathf::lerp(source->volume, 0, rate);
        return;
    }
    // With startSlipValue 0.3, a slip of 0.8 gives a target of 0.5; once the volume reaches that,
    // the pitch is 0.9.
    const double target = mathf::lerp(0, 1, (wheel.totalSlip - wheel.startSlipValue) / kFullSlip);
    source->volume = mathf::lerp(source->volume, target, rate);
    source->pitch = mathf::lerp(1, 0.8, source->volume);
}

}  // namespace vehicle
