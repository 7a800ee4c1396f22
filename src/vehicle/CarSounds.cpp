// The car's sound sources: made at creation, moved with the engine every step and with
// speed, brakes and horn every frame.

#include "vehicle/CarSounds.h"

#include "platform/prefs.h"
#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }
}  // namespace

void CarSounds::create(CarController& car) {
    const CarTuning& tuning = car.tuning;
    SceneObject& carObject = car.object();
    auto engineSource = [&](const char* name, double maxDistance, const ClipRef& clip) {
        return Ref<AudioSource>(
            CarAudioSources::newAudioSource(carObject, name, 5, maxDistance, 0, clip, true, true, false));
    };
    // The "off" twin is heard while the driver is off the gas: the same clip behind a
    // low-pass filter, or the template's own clip.
    auto offTwin = [&](const char* name, double maxDistance, const ClipRef& clip, const ClipRef& offClip) {
        Ref<AudioSource> s = engineSource(name, maxDistance, tuning.autoCreateEngineOffSounds ? clip : offClip);
        if (tuning.autoCreateEngineOffSounds) CarAudioSources::newLowPassFilter(s.get(), 3000);
        return s;
    };
    switch (tuning.audioType) {
        case AudioType::ThreeSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, tuning.engineClipHigh);
            engineSoundMed = engineSource("Engine Sound Medium AudioSource", 50, tuning.engineClipMed);
            engineSoundLow = engineSource("Engine Sound Low AudioSource", 25, tuning.engineClipLow);
            engineSoundHighOff =
                offTwin("Engine Sound High Off AudioSource", 50, tuning.engineClipHigh, tuning.engineClipHighOff);
            engineSoundMedOff =
                offTwin("Engine Sound Medium Off AudioSource", 50, tuning.engineClipMed, tuning.engineClipMedOff);
            engineSoundLowOff =
                offTwin("Engine Sound Low Off AudioSource", 25, tuning.engineClipLow, tuning.engineClipLowOff);
            break;
        case AudioType::TwoSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, tuning.engineClipHigh);
            engineSoundLow = engineSource("Engine Sound Low AudioSource", 25, tuning.engineClipLow);
            engineSoundHighOff =
                offTwin("Engine Sound High Off AudioSource", 50, tuning.engineClipHigh, tuning.engineClipHighOff);
            engineSoundLowOff =
                offTwin("Engine Sound Low Off AudioSource", 25, tuning.engineClipLow, tuning.engineClipLowOff);
            break;
        case AudioType::OneSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, tuning.engineClipHigh);
            engineSoundHighOff =
                offTwin("Engine Sound High Off AudioSource", 50, tuning.engineClipHigh, tuning.engineClipHighOff);
            break;
        case AudioType::Off:
            break;
    }
    engineSoundIdle = CarAudioSources::newAudioSource(carObject, "Engine Sound Idle AudioSource", 5, 25, 0,
                                                      tuning.engineClipIdle, true, true, false);
    reversingSound = CarAudioSources::newAudioSource(carObject, "Reverse Sound AudioSource", 1, 10, 0,
                                                     car.reversingClip(), true, false, false);
    windSound = CarAudioSources::newAudioSource(carObject, "Wind Sound AudioSource", 1, 10, 0, car.windClip(), true,
                                                true, false);
    brakeSound = CarAudioSources::newAudioSource(carObject, "Brake Sound AudioSource", 1, 10, 0, car.brakeClip(), true,
                                                 true, false);
    const bool sirenFitted = Prefs::getInt(std::string(carObject.name()) + "SirenAttached", 0) == 1;
    hornSound = CarAudioSources::newAudioSource(carObject, "Horn/Siren Sound AudioSource", 0, 0, 1,
                                                sirenFitted ? car.sirenClip() : tuning.hornClip, true, false, false);
    if (tuning.useNitrous)
        nitrousSound = CarAudioSources::newAudioSource(carObject, "NOS Sound AudioSource", 5, 10, 1, car.nitrousClip(),
                                                       true, false, false);
    if (tuning.useNitrous || tuning.useTurbo) ensureBlowSource(car);
    if (tuning.useTurbo) {
        turboSound = CarAudioSources::newAudioSource(carObject, "Turbo Sound AudioSource", 0.1, 0.5, 0, car.turboClip(),
                                                     true, true, false);
        CarAudioSources::newHighPassFilter(turboSound.get(), 10000, 10);
    }
}

void CarSounds::engineStep(CarController& car) {
    const CarTuning& tuning = car.tuning;
    const CarState& state = car.state;
    const double r = state.engineRpm, m = tuning.maxEngineRpm;
    const double half = m / 2;
    const double vmax = tuning.maxEngineSoundVolume;
    const double low =
        mathf::clamp01(r < half ? mathf::lerp(0, 1, ratio(r, half)) : mathf::lerp(1, 0.25, ratio(r, m))) * vmax;
    const double medium =
        mathf::clamp01(r < half ? mathf::lerp(-0.5, 1, ratio(r, half)) : mathf::lerp(1, 0.5, ratio(r, m))) * vmax;
    const double high = mathf::clamp01(mathf::lerp(-1, 1, ratio(r, m))) * vmax;
    const double g = mathf::clamp01(car.effectiveGas());

    AudioSource* highSource = engineSoundHigh.get();
    // The pitch curve is tied to a 7000 rpm engine whatever the car's own rev limit.
    const double targetPitch = mathf::lerp(tuning.minEngineSoundPitch, tuning.maxEngineSoundPitch, r / 7000);
    const double pitch =
        mathf::lerp(highSource ? highSource->pitch : targetPitch, targetPitch, CarController::step() * 50);

    auto set = [pitch](const Ref<AudioSource>& ref, double volume) {
        if (AudioSource* s = ref.get()) {
            s->volume = volume;
            s->pitch = pitch;
        }
    };
    switch (tuning.audioType) {
        case AudioType::ThreeSource:
            set(engineSoundHigh, high * g);
            set(engineSoundMed, medium * g);
            set(engineSoundLow, low * g);
            set(engineSoundHighOff, high * (1 - g));
            set(engineSoundMedOff, medium * (1 - g));
            set(engineSoundLowOff, low * (1 - g));
            break;
        case AudioType::TwoSource:
            set(engineSoundHigh, high * g);
            set(engineSoundLow, low * g);
            set(engineSoundHighOff, high * (1 - g));
            set(engineSoundLowOff, low * (1 - g));
            break;
        case AudioType::OneSource:
            set(engineSoundHigh, g * vmax);
            set(engineSoundHighOff, (1 - g) * vmax);
            break;
        case AudioType::Off:
            break;
    }
    set(engineSoundIdle, mathf::lerp(car.engineRunning ? 1 : 0, 0, ratio(r, m)));
}

void CarSounds::frame(CarController& car) {
    const CarTuning& tuning = car.tuning;
    const CarState& state = car.state;
    const VehicleSettings& shared = car.settings();
    if (AudioSource* wind = windSound.get()) {
        wind->volume = mathf::lerp(0, shared.maxWindSoundVolume, state.speed / 300);
        wind->pitch = Random::range(0.9, 1.0);
    }
    if (AudioSource* brake = brakeSound.get()) {
        const CarWheel* fl = car.frontLeftWheel.get();
        const CarWheel* fr = car.frontRightWheel.get();
        if (state.direction == 1 && fl && fr) {
            const double braking = mathf::clamp01(ratio(fl->brakeTorque() + fr->brakeTorque(), 2 * tuning.brakeTorque));
            brake->volume = mathf::lerp(0, shared.maxBrakeSoundVolume, braking * mathf::lerp(0, 1, fl->rpm() / 50));
        } else {
            brake->volume = 0;
        }
    }
    if (AudioSource* horn = hornSound.get()) {
        if (car.highBeamHeadLightsOn && !horn->isPlaying())
            horn->play();
        else if (!car.highBeamHeadLightsOn && horn->isPlaying())
            horn->stop();
    }
}

AudioSource* CarSounds::ensureBlowSource(CarController& car) {
    if (!blowSound)
        blowSound = CarAudioSources::newAudioSource(car.object(), "NOS Blow", 1, 10, 1, nullptr, false, false, false);
    return blowSound.get();
}

}  // namespace vehicle
