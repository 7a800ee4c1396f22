// Engine speed, clutch, rev limiter, nitrous, turbo, fuel and engine heat.

#include "vehicle/CarEngine.h"

#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
/// a / b, or 0 when b is 0: several limits (rpm, speeds) are set to 0 by level scripts.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// A missing wheel reads as 0 but is still counted in the averages of two, so one wheel at 60 km/h
// alone gives 30.
double wheelSpeed(const Ref<CarWheel>& wheel) {
    const CarWheel* w = wheel.get();
    return w ? w->report().speedKmh : 0.0;
}
}  // namespace

// Works from the clutchInput and idleInput that clutch() last left, while clutch() in turn reads
// the engineRpm set here, so the two settle against each other over several steps.
void CarEngine::update(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    PhysicsBody* body = car.rigid.get();
    const Vec3 velocity = body ? body->velocity() : Vec3{};
    const double dt = CarController::step();
    // From m/s to km/h: 20 m/s becomes 72.
    state.speed = velocity.length() * 3.6;

    // The lock narrows with speed: from 40 degrees at rest to 5 at 100 km/h, it is 22.5 at 50. A
    // highSpeedSteerAngleAtSpeed of 0 keeps the base angle.
    state.steerAngle = mathf::lerp(state.baseSteerAngle, tuning.highSpeedSteerAngle,
                                   ratio(state.speed, tuning.highSpeedSteerAngleAtSpeed));

    const double gas = car.effectiveGas();
    // All four readings must be near zero. A car without a body has no motion to report, so
    // steering and gas alone decide.
    state.isSleeping = velocity.length() < 0.01 && std::fabs(car.steerInput) < 0.01 && std::fabs(gas) < 0.01 &&
                       (body ? body->angularVelocity().length() : 0.0) < 0.01;

    // Any layout other than FWD takes its engine speed from the rear wheels.
    const bool front = tuning.driveLayout == DriveLayout::FWD;
    const double w = (front ? wheelSpeed(car.frontLeftWheel) + wheelSpeed(car.frontRightWheel)
                            : wheelSpeed(car.rearLeftWheel) + wheelSpeed(car.rearRightWheel)) *
                     state.direction * 0.5;
    // A gear beyond the table gets a top speed of 0, which ratio() turns into no contribution from
    // the wheels.
    const double gearTop = state.currentGear < static_cast<int>(tuning.maxSpeedForGear.size())
                               ? tuning.maxSpeedForGear[state.currentGear]
                               : 0.0;
    // The clutch shifts control of the revs between wheels and pedal. Closed (0), 60 km/h in a
    // gear that tops out at 120 gives 0.5 plus idle; open (1), the wheels drop out and gas plus
    // idle decide.
    const double t = mathf::clamp01(mathf::lerp(0, 1, ratio((1 - state.clutchInput) * w, gearTop)) +
                                    gas * state.clutchInput + state.idleInput);

    // The ceiling lies 10% above maxEngineRpm, 7700 for 7000, which leaves room to reach the point
    // where revLimiter() cuts the gas.
    const double limit = tuning.maxEngineRpm * 1.1;
    // The change is limited per call and not per second: an engineInertia of 1 allows 100 rpm each
    // step.
    state.rawEngineRpm = mathf::moveTowards(state.rawEngineRpm, limit * t, tuning.engineInertia * 100);
    state.rawEngineRpm = mathf::clamp(state.rawEngineRpm, 0, std::max(limit, 0.0));
    car.stopEngineIfTankEmpty();
    // With fuelInput at 0 the raw revs drop to zero at once, and the smoothed engineRpm below runs
    // down after them.
    state.rawEngineRpm *= car.fuelInput;
    // The factor grows with the raw revs, so the engine picks up faster than it dies away. At a
    // step of 0.02 s it is 0.1 for raw revs of 0, 0.55 at half the limit and 1 at the limit.
    state.engineRpm = mathf::lerp(state.engineRpm, state.rawEngineRpm,
                                  mathf::lerp(dt * 5, dt * 50, ratio(state.rawEngineRpm, tuning.maxEngineRpm)));

    if (car.autoReverse()) {
        state.canGoReverseNow = true;
    } else {
        const double brake = car.effectiveBrake();
        // Between the two conditions the last answer stands. Braking while rolling forwards
        // withdraws permission, and the driver has to ease off the brake below 5 km/h to get it
        // back.
        if (brake < 0.5 && state.speed < 5)
            state.canGoReverseNow = true;
        else if (brake > 0 && car.forwardVelocity() > 1)
            state.canGoReverseNow = false;
    }
}

// clutchInput runs from 0, engaged, to 1, fully open. A target is chosen by gear and launch state
// and then approached smoothly.
void CarEngine::clutch(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    if (car.engineRunning) {
        // Idle throttle fades out as the engine nears its minimum: at 250 of 1000 rpm it is 0.75.
        state.idleInput = mathf::lerp(1, 0, ratio(state.engineRpm, tuning.minEngineRpm));
        // Full automatic gas up to two thirds of the minimum speed, none from it on.
        state.minGasInput =
            tuning.minimumSpeed > 0 ? mathf::clamp01(mathf::lerp(3, 0, state.speed / tuning.minimumSpeed)) : 0.0;
    } else {
        state.idleInput = 0;
        state.minGasInput = 0;
    }

    double target;
    if (state.currentGear > 0) {
        target = state.changingGear ? 1 : 0;
    } else if (tuning.useClutchMarginAtFirstGear && state.launchProgress < 0.25) {
        // At 4 km/h the target is 0.25. Below 1 km/h it exceeds 1, which the clamp at the end
        // brings back into range, and standstill is handled apart to avoid dividing by zero.
        target = state.speed > 0 ? 1 / state.speed : 1;
    } else {
        // The rear wheels are used here whatever the drive layout, unlike in update().
        const double rear = (wheelSpeed(car.rearLeftWheel) + wheelSpeed(car.rearRightWheel)) * 0.5;
        // Without gas the target is 1, so a waiting car stays free of its wheels. At full gas with
        // a clutchInertia of 0.25 and the rear wheels at half the first gear target speed, it is
        // 0.125.
        target = mathf::lerp(1, mathf::lerp(tuning.clutchInertia, 0, ratio(rear, Gearbox::firstGearTargetSpeed(car))),
                             std::fabs(car.effectiveGas()));
    }
    state.clutchInput = mathf::lerp(state.clutchInput, target, CarController::step() * 5);
    // Placed after the smoothing so the clutch opens at once; when the cause ends, it closes
    // gradually from 1.
    if (state.cutGas || car.effectiveHandbrake() >= 0.1 || car.neutralGear) state.clutchInput = 1;
    state.clutchInput = mathf::clamp01(state.clutchInput);
}

// The 5% gap keeps the cut from flickering: with a limit of 7000 rpm the gas is cut at 7000 and
// comes back only below 6650. The flag also opens the clutch in clutch().
void CarEngine::revLimiter(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    if (tuning.useRevLimiter && state.engineRpm >= tuning.maxEngineRpm)
        state.cutGas = true;
    else if (state.engineRpm < tuning.maxEngineRpm * 0.95)
        state.cutGas = false;
}

void CarEngine::nitrous(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    if (!tuning.useNitrous) return;
    const double dt = CarController::step();
    // Made on demand, so nitrous switched on after createSounds() still gets its source.
    if (!car.sounds.nitrousSound)
        car.sounds.nitrousSound = CarAudioSources::newAudioSource(car.object(), "NOS Sound AudioSource", 5, 10, 1,
                                                                  car.nitrousClip(), true, false, false);
    AudioSource* blow = car.sounds.ensureBlowSource(car);

    if (car.boostInput > 1.5 && car.effectiveGas() >= 0.8 && state.nitrous > 5) {
        // Called on each step of the boost, but it returns early while a booster is running or
        // when the car lacks the Player tag; nitrous is consumed in either case.
        car.generateBooster();
        state.nitrous -= tuning.nitrousConsumption * dt;
        state.nitrousRegenerateTime = 0;
        if (AudioSource* s = car.sounds.nitrousSound.get(); s && !s->isPlaying()) s->play();
        return;
    }
    // Refilling waits until more than 5 s have passed since the last use. A nitrousConsumption of
    // 1.5 then gives back 2 units per second, capped at 100.
    if (state.nitrous < 100 && state.nitrousRegenerateTime > 5)
        state.nitrous = std::min(100.0, state.nitrous + 2 * (tuning.nitrousConsumption / 1.5) * dt);
    state.nitrousRegenerateTime += dt;
    // A nitrous sound still playing at this point means the boost has just ended; stopping it
    // makes the blow-out play once and not on each later step.
    if (AudioSource* s = car.sounds.nitrousSound.get(); s && s->isPlaying()) {
        s->stop();
        const auto& clips = car.settings().blowoutClip;
        if (blow && !clips.empty()) {
            blow->clip = clips[LooksRandom::range(0, static_cast<int>(clips.size()))];
            blow->play();
        }
    }
}

void CarEngine::turbo(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    if (!tuning.useTurbo) return;
    const double dt = CarController::step();
    if (!car.sounds.turboSound) {
        car.sounds.turboSound = CarAudioSources::newAudioSource(car.object(), "Turbo Sound AudioSource", 0.1, 0.5, 0,
                                                                car.turboClip(), true, true, false);
        CarAudioSources::newHighPassFilter(car.sounds.turboSound.get(), 10000, 10);
    }
    AudioSource* blow = car.sounds.ensureBlowSource(car);
    const double gas = car.effectiveGas();
    // The tenth power keeps boost low until gas or revs are nearly full: half gas adds about 0.03,
    // 90% of the rev limit about 10.5, and full gas alone reaches the cap of 30.
    const double target =
        mathf::clamp(std::pow(gas, 10) * 30 + std::pow(ratio(state.engineRpm, tuning.maxEngineRpm), 10) * 30, 0, 30);
    state.turboBoost = mathf::lerp(state.turboBoost, target, dt * 10);

    AudioSource* turbo = car.sounds.turboSound.get();
    if (!turbo) return;
    // The volume trails the boost, so a boost below volume * 30 means it is falling. A volume of
    // 0.9 stands for 27, and a boost of 26 then sets off the blow-out. The test must precede the
    // volume update below.
    if (state.turboBoost >= 25 && state.turboBoost < turbo->volume * 30 && blow && !blow->isPlaying()) {
        const auto& clips = car.settings().blowoutClip;
        if (!clips.empty()) {
            blow->clip = clips[LooksRandom::range(0, static_cast<int>(clips.size()))];
            blow->play();
        }
    }
    turbo->volume = mathf::lerp(turbo->volume, state.turboBoost / 30, dt * 5);
    // Each step starts from a pitch of at least 2, so the whine dips only a little: no boost and a
    // step of 0.02 s give 1.8.
    turbo->pitch = mathf::lerp(mathf::clamp(turbo->pitch, 2, 3), state.turboBoost / 30 * 2, dt * 5);
}

void CarEngine::burnFuel(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    // At 5000 rpm a fuelConsumptionRate of 0.1 uses 0.05 per second. The clamp stops the tank at 0
    // and at its capacity.
    state.fuelTank =
        mathf::clamp(state.fuelTank - state.engineRpm / 10000 * tuning.fuelConsumptionRate * CarController::step(), 0,
                     tuning.fuelTankCapacity);
}

void CarEngine::heat(CarController& car) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    const double dt = CarController::step();
    state.engineHeat += state.engineRpm / 10000 * tuning.engineHeatRate * dt;
    // Above the threshold full cooling comes on top of the constant tenth below, making 1.1 times
    // engineCoolRate in all.
    if (state.engineHeat > tuning.engineCoolingWaterThreshold) state.engineHeat -= tuning.engineCoolRate * dt;
    state.engineHeat -= tuning.engineCoolRate / 10 * dt;
    state.engineHeat = mathf::clamp(state.engineHeat, 15, 120);
}

}  // namespace vehicle
