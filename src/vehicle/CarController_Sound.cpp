// The car's sound sources: made at creation, moved with the engine every step and with
// speed, brakes and horn every frame.

#include "kit/HighwaySettings.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
// Gives 0 for a zero divisor, so a rev limit or brake torque of 0 yields a finite volume instead
// of a NaN or an infinity.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }
}  // namespace

// Builds only the engine sources that audioType asks for. The other references stay as they were,
// which engineSounds() tolerates because its setter skips empty ones.
void CarController::createSounds() {
    SceneObject& car = object();
    auto engineSource = [&](const char* name, double maxDistance, const ClipRef& clip) {
        return Ref<AudioSource>(CarAudioSources::newAudioSource(car, name, 5, maxDistance, 0, clip, true, true, false));
    };
    // The "off" twin is heard while the driver is off the gas: the same clip behind a
    // low-pass filter, or the template's own clip.
    auto offTwin = [&](const char* name, double maxDistance, const ClipRef& clip, const ClipRef& offClip) {
        // One flag decides both the clip and the filter, so a template's own off clip is played
        // unfiltered.
        Ref<AudioSource> s = engineSource(name, maxDistance, autoCreateEngineOffSounds ? clip : offClip);
        if (autoCreateEngineOffSounds) CarAudioSources::newLowPassFilter(s.get(), 3000);
        return s;
    };
    switch (audioType) {
        case AudioType::ThreeSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, engineClipHigh);
            engineSoundMed = engineSource("Engine Sound Medium AudioSource", 50, engineClipMed);
            engineSoundLow = engineSource("Engine Sound Low AudioSource", 25, engineClipLow);
            engineSoundHighOff = offTwin("Engine Sound High Off AudioSource", 50, engineClipHigh, engineClipHighOff);
            engineSoundMedOff = offTwin("Engine Sound Medium Off AudioSource", 50, engineClipMed, engineClipMedOff);
            engineSoundLowOff = offTwin("Engine Sound Low Off AudioSource", 25, engineClipLow, engineClipLowOff);
            break;
        case AudioType::TwoSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, engineClipHigh);
            engineSoundLow = engineSource("Engine Sound Low AudioSource", 25, engineClipLow);
            engineSoundHighOff = offTwin("Engine Sound High Off AudioSource", 50, engineClipHigh, engineClipHighOff);
            engineSoundLowOff = offTwin("Engine Sound Low Off AudioSource", 25, engineClipLow, engineClipLowOff);
            break;
        case AudioType::OneSource:
            engineSoundHigh = engineSource("Engine Sound High AudioSource", 50, engineClipHigh);
            engineSoundHighOff = offTwin("Engine Sound High Off AudioSource", 50, engineClipHigh, engineClipHighOff);
            break;
        case AudioType::Off:
            break;
    }
    engineSoundIdle = CarAudioSources::newAudioSource(car, "Engine Sound Idle AudioSource", 5, 25, 0, engineClipIdle, true, true, false);
    reversingSound = CarAudioSources::newAudioSource(car, "Reverse Sound AudioSource", 1, 10, 0, reversingClip(), true, false, false);
    windSound = CarAudioSources::newAudioSource(car, "Wind Sound AudioSource", 1, 10, 0, windClip(), true, true, false);
    brakeSound = CarAudioSources::newAudioSource(car, "Brake Sound AudioSource", 1, 10, 0, brakeClip(), true, true, false);
    // The key is the object's name followed by "SirenAttached", so a renamed car no longer finds
    // its setting. Only a stored 1 fits the siren; a missing entry or any other number leaves the
    // horn.
    const bool sirenFitted = Prefs::getInt(std::string(car.name()) + "SirenAttached", 0) == 1;
    hornSound = CarAudioSources::newAudioSource(car, "Horn/Siren Sound AudioSource", 0, 0, 1,
                                                      sirenFitted ? sirenClip() : hornClip, true, false, false);
    if (useNitrous)
        nitrousSound = CarAudioSources::newAudioSource(car, "NOS Sound AudioSource", 5, 10, 1, nitrousClip(), true, false, false);
    // Nitrous and turbo share this one blow-out source, so either option alone is reason enough to
    // have it.
    if (useNitrous || useTurbo) ensureBlowSource();
    if (useTurbo) {
        turboSound = CarAudioSources::newAudioSource(car, "Turbo Sound AudioSource", 0.1, 0.5, 0, turboClip(), true, true, false);
        // The filter is attached to the source made just above, so the two calls must keep this
        // order.
        CarAudioSources::newHighPassFilter(turboSound.get(), 10000, 10);
    }
}

// Mixes the engine bands from the revs, splits each between its on and off twin by the gas, and
// gives them all one pitch. With a 7000 rpm limit and full volume 1, 1750 rpm gives low 0.5,
// medium 0.25 and high 0; 7000 rpm gives low 0.25, medium 0.5 and high 1.
void CarController::engineSounds() {
    const double r = engineRpm, m = maxEngineRpm;
    const double half = m / 2;
    const double vmax = maxEngineSoundVolume;
    const double low = mathf::clamp01(r < half ? mathf::lerp(0, 1, ratio(r, half)) : mathf::lerp(1, 0.25, ratio(r, m))) * vmax;
    const double medium = mathf::clamp01(r < half ? mathf::lerp(-0.5, 1, ratio(r, half)) : mathf::lerp(1, 0.5, ratio(r, m))) * vmax;
    // The curve starts at -1, so the high band stays silent up to half the rev limit; at 5250 of
    // 7000 rpm it reaches half volume.
    const double high = mathf::clamp01(mathf::lerp(-1, 1, ratio(r, m))) * vmax;
    // The gas shares out each band without changing its total: with g at 0.3, a band at 0.8 plays
    // 0.24 on its normal source and 0.56 on the off twin.
    const double g = mathf::clamp01(effectiveGas());

    AudioSource* highSource = engineSoundHigh.get();
    // The pitch curve is tied to a 7000 rpm engine whatever the car's own rev limit.
    const double targetPitch = mathf::lerp(minEngineSoundPitch, maxEngineSoundPitch, r / 7000);
    // The glide starts from the high source's present pitch, which stands for the whole engine;
    // without that source the target is taken directly. At a step of 0.02 s the factor is 1 and
    // the target is reached at once, while shorter steps approach it gradually.
    const double pitch = mathf::lerp(highSource ? highSource->pitch : targetPitch, targetPitch, step() * 50);

    auto set = [pitch](const Ref<AudioSource>& ref, double volume) {
        if (AudioSource* s = ref.get()) {
            s->volume = volume;
            s->pitch = pitch;
        }
    };
    switch (audioType) {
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
        // A single source has no bands to blend, so its volume follows the gas alone and the revs
        // are heard only through the pitch.
        case AudioType::OneSource:
            set(engineSoundHigh, g * vmax);
            set(engineSoundHighOff, (1 - g) * vmax);
            break;
        // Off drops the bands, yet the idle source below is still driven. It fades as the revs
        // climb, for example 0.75 at 1750 of 7000 rpm, is 0 with the engine stopped, and is not
        // scaled by maxEngineSoundVolume.
        case AudioType::Off:
            break;
    }
    set(engineSoundIdle, mathf::lerp(engineRunning ? 1 : 0, 0, ratio(r, m)));
}

void CarController::updateSounds() {
    const VehicleSettings& shared = settings();
    if (AudioSource* wind = windSound.get()) {
        // Wind grows in proportion to speed in km/h: 150 gives half of the shared maximum.
        wind->volume = mathf::lerp(0, shared.maxWindSoundVolume, speed / 300);
        // A fresh pitch on each call keeps the looping clip from sounding even.
        wind->pitch = Random::range(0.9, 1.0);
    }
    if (AudioSource* brake = brakeSound.get()) {
        const CarWheel* fl = frontLeftWheel.get();
        const CarWheel* fr = frontRightWheel.get();
        // Brake noise needs forward travel and both front wheels; in any other case the volume is
        // set to 0 so that an earlier value does not linger.
        if (direction == 1 && fl && fr) {
            // The divisor is full torque on both front wheels, so 1500 on each with a brakeTorque
            // of 3000 gives 0.5.
            const double braking = mathf::clamp01(ratio(fl->brakeTorque() + fr->brakeTorque(), 2 * brakeTorque));
            // The left front wheel's rpm scales the noise a second time: at 25 rpm it is halved,
            // and a wheel at 0 rpm is silent however hard the brake is pressed.
            brake->volume = mathf::lerp(0, shared.maxBrakeSoundVolume, braking * mathf::lerp(0, 1, fl->rpm() / 50));
        } else {
            brake->volume = 0;
        }
    }
    if (AudioSource* horn = hornSound.get()) {
        // The horn follows the high beam flag. Testing isPlaying() starts it once, where a play()
        // on each frame would keep restarting the clip.
        if (highBeamHeadLightsOn && !horn->isPlaying())
            horn->play();
        else if (!highBeamHeadLightsOn && horn->isPlaying())
            horn->stop();
    }
}

}  // namespace vehicle
