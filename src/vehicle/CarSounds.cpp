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
// A zero divisor gives 0, so a car tuned with no rev limit or no brake torque yields a zero share
// instead of an infinite or undefined volume.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// The exhaust: lift-off pops between these engine speeds (rpm) with the gas at most kLiftOffGas,
// for at most kLiftOffPops seconds; a gear change pops when it begins above kShiftPopShare of
// the rev limit; nitrous from a boost input of kBoostPops.
constexpr double kLiftOffLow = 5000, kLiftOffHigh = 5500, kLiftOffGas = 0.25, kLiftOffPops = 0.5;
// With a rev limit of 7000 rpm, a gear change begun at 4200 rpm or above pops.
constexpr double kShiftPopShare = 0.6;
constexpr double kBoostPops = 1.5;
// Hits at this relative speed (m/s) and harder sound at the full crash volume.
constexpr double kFullCrashSpeed = 20;
}  // namespace

// An empty list gives nullptr and a single clip is returned as it is, both without advancing the
// counter. Otherwise the counter, shared by the sounds of all cars, is raised before it enters the
// key, so successive draws use different keys while the same seed and the same order of draws
// repeat the same choices.
std::shared_ptr<AudioClip> CarSounds::pick(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    if (clips.empty()) return nullptr;
    if (clips.size() == 1) return clips.front();
    const uint64_t key = Engine::get().config().seed + 0x9E3779B97F4A7C15ull * (++draws_.get());
    return clips[static_cast<size_t>(Random::fromKey(key, static_cast<int>(clips.size())))];
}

double CarSounds::crashLoudness(double impactSpeed, double minimumSpeed) {
    // The floor keeps the divisor positive when a car's minimum speed is 20 m/s or more.
    const double span = std::max(kFullCrashSpeed - minimumSpeed, 1e-6);
    // With a minimum of 5 m/s the span is 15, so a hit at 12.5 m/s lies halfway and sounds at
    // 0.625.
    return mathf::lerp(0.25, 1.0, (impactSpeed - minimumSpeed) / span);
}

// Each hit asks for a new source instead of restarting the last one, and crashSound then refers to
// the latest.
void CarSounds::playCrash(CarController& car, const Contact& contact, const std::shared_ptr<AudioClip>& clip) {
    const double loudness = crashLoudness(contact.relativeVelocity.length(), car.tuning.minimumCollisionForce);
    crashSound = CarAudioSources::newAudioSource(car.object(), "Crash Sound AudioSource", 5, 20,
                                                 car.settings().maxCrashSoundVolume * loudness, clip, false, true, true);
    AudioSource* s = crashSound.get();
    if (!s) return;
    // A crash freezes the game and pauses the listener in the same step (the revive offer,
    // the lost run): the hit is still heard to its end, unless the player muted the sound
    // ("soundz" 1, which the listener's pause carries too).
    s->ignoreListenerPause = Prefs::getInt("soundz", 0) == 0;
}

// Reads shiftPop_ and flameTime as exhaustFrame last left them. Nitrous and gear changes are
// tested first and have no time limit of their own; only the lift-off case at the end is held to
// kLiftOffPops.
bool CarSounds::exhaustPopping(const CarController& car) const {
    if (!car.engineRunning) return false;
    const double rpm = car.state.engineRpm, gas = car.effectiveGas();
    if (car.effectiveBoost() >= kBoostPops) return true;
    if (car.state.changingGear && shiftPop_) return true;
    return rpm >= kLiftOffLow && rpm <= kLiftOffHigh && gas <= kLiftOffGas && flameTime <= kLiftOffPops;
}

// Must run every frame, because it finds the start of a gear change by comparing with the previous
// frame. The shift flag and the timer are brought up to date before exhaustPopping reads them.
void CarSounds::exhaustFrame(CarController& car) {
    const bool changing = car.state.changingGear;
    // Decided only on the first frame of the change, so engine speed that falls or rises while the
    // gears change cannot alter the answer.
    if (changing && !wasChanging_) shiftPop_ = car.state.engineRpm >= kShiftPopShare * car.tuning.maxEngineRpm;
    if (!changing) shiftPop_ = false;
    wasChanging_ = changing;
    // Gas outside a gear change rearms the timer, giving the next lift-off its full half second.
    if (car.effectiveGas() >= kLiftOffGas && !changing) flameTime = 0;

    const bool popping = exhaustPopping(car);
    AudioSource* pop = exhaustPopSound.get();
    // When popping ends, the clip now playing is left to run out; it is cut short only if the
    // engine has stopped.
    if (!popping) {
        if (pop && pop->isPlaying() && !car.engineRunning) pop->stop();
        return;
    }
    // Counted before the clips are checked, so the lift-off limit holds even for settings without
    // exhaust clips.
    flameTime += Time::deltaTime();
    const auto& clips = car.settings().exhaustFlameClips;
    if (clips.empty()) return;
    // The source is made at the first pop. The front clip only fills the slot, since the clip to
    // be heard is drawn below.
    if (!pop) {
        exhaustPopSound = CarAudioSources::newAudioSource(car.object(), "Exhaust Flame AudioSource", 10, 25, 1, clips.front(),
                                                          false, false, false);
        pop = exhaustPopSound.get();
        // From the tail pipes, behind the car.
        if (pop) pop->transform().setLocalPosition(pop->transform().localPosition() + Vec3(0, 0, -2));
    }
    // A new clip is drawn only once the last has finished; otherwise the sound would restart on
    // every popping frame.
    if (pop && !pop->isPlaying()) {
        pop->clip = pick(clips);
        pop->play();
    }
}

// Engine, wind, brake, reverse and turbo sources start at volume 0 and are heard only once
// something raises them. The crash and exhaust sources are not made here but when first needed.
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
    // The sources made for each type match those engineStep drives for it. The others stay empty
    // and are skipped there.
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
    // From here on the sources do not depend on the audio type, so a car set to Off still has its
    // idle sound.
    engineSoundIdle = CarAudioSources::newAudioSource(carObject, "Engine Sound Idle AudioSource", 5, 25, 0,
                                                      tuning.engineClipIdle, true, true, false);
    reversingSound = CarAudioSources::newAudioSource(carObject, "Reverse Sound AudioSource", 1, 10, 0,
                                                     car.reversingClip(), true, false, false);
    windSound = CarAudioSources::newAudioSource(carObject, "Wind Sound AudioSource", 1, 10, 0, car.windClip(), true,
                                                true, false);
    brakeSound = CarAudioSources::newAudioSource(carObject, "Brake Sound AudioSource", 1, 10, 0, car.brakeClip(), true,
                                                 true, false);
    // The preference is keyed by the object's name and read only here, so the choice between siren
    // and horn is fixed when the sources are made.
    const bool sirenFitted = Prefs::getInt(std::string(carObject.name()) + "SirenAttached", 0) == 1;
    hornSound = CarAudioSources::newAudioSource(carObject, "Horn/Siren Sound AudioSource", 0, 0, 1,
                                                sirenFitted ? car.sirenClip() : tuning.hornClip, true, false, false);
    if (tuning.useNitrous)
        nitrousSound = CarAudioSources::newAudioSource(carObject, "NOS Sound AudioSource", 5, 10, 1, car.nitrousClip(),
                                                       true, false, false);
    // Nitrous and turbo share this one source, so a car with both still gets a single one.
    if (tuning.useNitrous || tuning.useTurbo) ensureBlowSource(car);
    if (tuning.useTurbo) {
        turboSound = CarAudioSources::newAudioSource(carObject, "Turbo Sound AudioSource", 0.1, 0.5, 0, car.turboClip(),
                                                     true, true, false);
        CarAudioSources::newHighPassFilter(turboSound.get(), 10000, 10);
    }
}

// Works out a volume for each rev band, then splits it between the on-gas and off-gas twins by the
// gas, so the two always add up to the band's volume. At 1750 of 7000 rpm the shares of vmax are
// low 0.5, medium 0.25 and high 0; at 7000 rpm they are 0.25, 0.5 and 1.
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
    // The line starts at -1 and is clamped, so this band is silent up to half the rev limit and
    // reaches 0.5 at three quarters of it.
    const double high = mathf::clamp01(mathf::lerp(-1, 1, ratio(r, m))) * vmax;
    // Clamped so that 1 - g below can never turn negative.
    const double g = mathf::clamp01(car.effectiveGas());

    AudioSource* highSource = engineSoundHigh.get();
    // The pitch curve is tied to a 7000 rpm engine whatever the car's own rev limit.
    const double targetPitch = mathf::lerp(tuning.minEngineSoundPitch, tuning.maxEngineSoundPitch, r / 7000);
    // The high source's own pitch serves as the memory of the last step. A physics step of 0.02 s
    // gives a fraction of 1 and lands on the target at once, while 0.01 s covers half the way.
    // Without that source the target is used directly.
    const double pitch =
        mathf::lerp(highSource ? highSource->pitch : targetPitch, targetPitch, CarController::step() * 50);

    // Empty references are passed over, and every source gets the same pitch so the layers stay in
    // tune.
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
        // A single clip covers the whole rev range, so engine speed is heard through the pitch
        // alone and the volume follows only the gas.
        case AudioType::OneSource:
            set(engineSoundHigh, g * vmax);
            set(engineSoundHighOff, (1 - g) * vmax);
            break;
        // The idle source is still updated after the switch, fading from full volume at 0 rpm to
        // silence at the rev limit while the engine runs.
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
        // Speed is in km/h, so 150 gives half the maximum wind volume.
        wind->volume = mathf::lerp(0, shared.maxWindSoundVolume, state.speed / 300);
        wind->pitch = LooksRandom::range(0.9, 1.0);
    }
    if (AudioSource* brake = brakeSound.get()) {
        const CarWheel* fl = car.frontLeftWheel.get();
        const CarWheel* fr = car.frontRightWheel.get();
        // Brakes are heard only with the gearbox in forward and both front wheels present.
        if (state.direction == 1 && fl && fr) {
            // Front torques of 5000 and 2500 against a full 5000 give 0.75. The next line scales
            // that by the front left wheel's speed, so at 25 rpm the result is 0.375 of the
            // maximum, and a wheel that is not turning makes no sound.
            const double braking = mathf::clamp01(ratio(fl->brakeTorque() + fr->brakeTorque(), 2 * tuning.brakeTorque));
            brake->volume = mathf::lerp(0, shared.maxBrakeSoundVolume, braking * mathf::lerp(0, 1, fl->rpm() / 50));
        } else {
            brake->volume = 0;
        }
    }
    // The horn or siren follows the high beam switch. Checking isPlaying makes it start and stop
    // once per change instead of restarting every frame.
    if (AudioSource* horn = hornSound.get()) {
        if (car.highBeamHeadLightsOn && !horn->isPlaying())
            horn->play();
        else if (!car.highBeamHeadLightsOn && horn->isPlaying())
            horn->stop();
    }
    exhaustFrame(car);
}

// The source is made without a clip, so the caller has to give it one before playing it.
AudioSource* CarSounds::ensureBlowSource(CarController& car) {
    if (!blowSound)
        blowSound = CarAudioSources::newAudioSource(car.object(), "NOS Blow", 1, 10, 1, nullptr, false, false, false);
    return blowSound.get();
}

}  // namespace vehicle
