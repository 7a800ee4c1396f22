// Engine speed, clutch, gear tables, rev limiter, nitrous, turbo, fuel and engine heat.

#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {
/// a / b, or 0 when b is 0: several limits (rpm, speeds) are set to 0 by level scripts.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// A missing wheel counts as standing still but still takes its half of the axle average in the
// callers.
double wheelSpeed(const Ref<CarWheel>& wheel) {
    const CarWheel* w = wheel.get();
    return w ? w->wheelSpeedKmh : 0.0;
}
}  // namespace

void CarController::setTorqueCurves() {
    // With no gear at all the tables below cannot be made: one gear it is.
    if (totalGears < 1) {
        // This call builds nothing; the next one finds one gear and makes the tables.
        log("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
        totalGears = 1;
        return;
    }
    const int n = totalGears;
    // resize() keeps the memory, so a steady car never allocates here.
    if (static_cast<int>(maxSpeedForGear.size()) != n) maxSpeedForGear.resize(n);
    // Entry i is the speed for leaving gear i upwards, so the top gear has none and a one-gear car
    // has an empty table.
    if (static_cast<int>(targetSpeedForGear.size()) != n - 1) targetSpeedForGear.resize(n - 1);

    // With maxSpeed 200 and five gears the tops are 44, 88, 132, 176 and 220. A shifting threshold
    // of 0.8 gives targets of 32, 64, 96 and 128.
    for (int i = 0; i < n; ++i) maxSpeedForGear[i] = maxSpeed * 1.1 * (i + 1) / n;
    if (autoGenerateTargetSpeedsForChangingGear)
        for (int i = 0; i < n - 1; ++i)
            targetSpeedForGear[i] = maxSpeed * mathf::clamp01(gearShiftingThreshold) * (i + 1) / n;

    // Hand-made curves are left untouched; only the current gear is pulled back into range.
    if (!autoGenerateGearCurves) {
        if (currentGear >= n) currentGear = n - 1;
        return;
    }
    // The rebuild below also drops the car into first gear, so it must not run while its inputs
    // are unchanged.
    if (gearTablesMaxSpeed == maxSpeed && gearTablesShiftingThreshold == gearShiftingThreshold &&
        static_cast<int>(gearTorqueCurves.size()) == n)
        return;

    gearTorqueCurves.resize(n);
    // First gear starts at 2, peaks at 2.5 a fifth of the way up and ends at 0: for a top of 44
    // the peak is at 8.8.
    gearTorqueCurves[0].setKeys({{0, 2}, {maxSpeedForGear[0] / 5, 2.5}, {maxSpeedForGear[0], 0}});
    for (int i = 1; i < n; ++i) {
        // For gear index 1 of five at maxSpeed 200 the keys are 0.62 at 0, 0.9 at 20, 0.15 at 80
        // and -3 at 160. The double casts keep the lerp fractions from becoming integer divisions.
        gearTorqueCurves[i].setKeys({{0, mathf::lerp(1, 0.05, double(i + 1) / n)},
                                      {maxSpeed * 0.5 * i / n, mathf::lerp(1, 0.5, double(i) / n)},
                                      {maxSpeed * (i + 1) / n, 0.15},
                                      {2 * maxSpeed * (i + 1) / n, -3}});
    }
    currentGear = 0;
    // Recording the inputs is what lets the next call return early.
    gearTablesMaxSpeed = maxSpeed;
    gearTablesShiftingThreshold = gearShiftingThreshold;
}

double CarController::firstGearTargetSpeed() const {
    // The fallback follows the formula of the first generated entry, for cars whose target table
    // is empty.
    if (!targetSpeedForGear.empty()) return targetSpeedForGear[0];
    return maxSpeed * mathf::clamp01(gearShiftingThreshold) / std::max(totalGears, 1);
}

void CarController::updateEngine() {
    PhysicsBody* body = rigid.get();
    const Vec3 velocity = body ? body->velocity() : Vec3{};
    const double dt = step();
    // Metres per second to km/h. It is the length of the whole velocity, so it stays positive in
    // reverse and includes vertical motion.
    speed = velocity.length() * 3.6;

    steerAngle = mathf::lerp(baseSteerAngle, highSpeedSteerAngle, ratio(speed, highSpeedSteerAngleAtSpeed));

    const double gas = effectiveGas();
    isSleeping = velocity.length() < 0.01 && std::fabs(steerInput) < 0.01 && std::fabs(gas) < 0.01 &&
                 (body ? body->angularVelocity().length() : 0.0) < 0.01;

    const bool front = driveLayout == DriveLayout::FWD;
    // Any layout other than FWD reads the rear axle. Multiplying by direction makes the wheel
    // speed positive when reversing and 0 when direction is 0.
    const double w = (front ? wheelSpeed(frontLeftWheel) + wheelSpeed(frontRightWheel)
                            : wheelSpeed(rearLeftWheel) + wheelSpeed(rearRightWheel)) *
                     direction * 0.5;
    const double gearTop = currentGear < static_cast<int>(maxSpeedForGear.size()) ? maxSpeedForGear[currentGear] : 0.0;
    // The closed share of the clutch ties the engine to the wheels and the open share lets gas rev
    // it freely. Closed, wheels at 22 in a gear topping out at 44 give 0.5; fully open, gas 0.6
    // with idle 0.1 gives 0.7.
    const double t = mathf::clamp01(mathf::lerp(0, 1, ratio((1 - clutchInput) * w, gearTop)) + gas * clutchInput + idleInput);

    const double limit = maxEngineRpm * 1.1;
    rawEngineRpm = mathf::moveTowards(rawEngineRpm, limit * t, engineInertia * 100);
    rawEngineRpm = mathf::clamp(rawEngineRpm, 0, std::max(limit, 0.0));
    stopEngineIfTankEmpty();
    rawEngineRpm *= fuelInput;
    // The smoothing quickens with revs: in a 0.02 s step it closes a tenth of the gap when the raw
    // value is 0 and all of it at maxEngineRpm.
    engineRpm = mathf::lerp(engineRpm, rawEngineRpm, mathf::lerp(dt * 5, dt * 50, ratio(rawEngineRpm, maxEngineRpm)));

    if (autoReverse()) {
        canGoReverseNow = true;
    } else {
        const double brake = effectiveBrake();
        // When neither test holds, the old value stays. Braking hard to a stop therefore keeps
        // reverse barred until the brake drops below 0.5; shiftGears() reads the result.
        if (brake < 0.5 && speed < 5)
            canGoReverseNow = true;
        else if (brake > 0 && forwardVelocity() > 1)
            canGoReverseNow = false;
    }
}

void CarController::updateClutch() {
    if (engineRunning) {
        // Fades from 1 at standstill to 0 at the minimum: 250 rpm with a minimum of 1000 gives
        // 0.75. updateEngine() adds it to the rev target.
        idleInput = mathf::lerp(1, 0, ratio(engineRpm, minEngineRpm));
        // Full automatic gas up to two thirds of the minimum speed, none from it on.
        minGasInput = minimumSpeed > 0 ? mathf::clamp01(mathf::lerp(3, 0, speed / minimumSpeed)) : 0.0;
    } else {
        idleInput = 0;
        minGasInput = 0;
    }

    double target;
    if (currentGear > 0) {
        target = changingGear ? 1 : 0;
    } else if (useClutchMarginAtFirstGear && launchProgress < 0.25) {
        // At speed 4 the target is 0.25; under speed 1 it exceeds 1, which the final clamp
        // catches.
        target = speed > 0 ? 1 / speed : 1;
    } else {
        const double rear = (wheelSpeed(rearLeftWheel) + wheelSpeed(rearRightWheel)) * 0.5;
        // Without gas the clutch opens fully. At full gas it starts from clutchInertia and closes
        // as the rear wheels near the first shift speed: inertia 0.25 at half that speed gives
        // 0.125.
        target = mathf::lerp(1, mathf::lerp(clutchInertia, 0, ratio(rear, firstGearTargetSpeed())), std::fabs(effectiveGas()));
    }
    clutchInput = mathf::lerp(clutchInput, target, step() * 5);
    // Placed after the smoothing so that the clutch opens at once; it then closes gradually from
    // 1.
    if (cutGas || effectiveHandbrake() >= 0.1 || neutralGear) clutchInput = 1;
    clutchInput = mathf::clamp01(clutchInput);
}

// The gap between the limits stops the cut from flickering: with a maximum of 7000 it starts at
// 7000 and ends below 6650. In between, cutGas keeps its value.
void CarController::revLimiter() {
    if (useRevLimiter && engineRpm >= maxEngineRpm)
        cutGas = true;
    else if (engineRpm < maxEngineRpm * 0.95)
        cutGas = false;
}

void CarController::updateNitrous() {
    if (!useNitrous) return;
    const double dt = step();
    if (!nitrousSound) nitrousSound = CarAudioSources::newAudioSource(object(), "NOS Sound AudioSource", 5, 10, 1, nitrousClip(), true, false, false);
    AudioSource* blow = ensureBlowSource();

    if (boostInput > 1.5 && effectiveGas() >= 0.8 && nitrous > 5) {
        generateBooster();
        nitrous -= nitrousConsumption * dt;
        nitrousRegenerateTime = 0;
        if (AudioSource* s = nitrousSound.get(); s && !s->isPlaying()) s->play();
        return;
    }
    // Refilling waits until more than 5 seconds have passed since the last boost, then runs at 4/3
    // of the consumption: 30 per second used, 40 per second regained.
    if (nitrous < 100 && nitrousRegenerateTime > 5) nitrous = std::min(100.0, nitrous + 2 * (nitrousConsumption / 1.5) * dt);
    nitrousRegenerateTime += dt;
    // A sound still playing here means the boost has just ended. Stopping it makes the blow-off
    // play once per boost.
    if (AudioSource* s = nitrousSound.get(); s && s->isPlaying()) {
        s->stop();
        const auto& clips = settings().blowoutClip;
        if (blow && !clips.empty()) {
            blow->clip = clips[Random::range(0, static_cast<int>(clips.size()))];
            blow->play();
        }
    }
}

// Nitrous and turbo share this source; whichever runs first creates it.
AudioSource* CarController::ensureBlowSource() {
    if (!blowSound) blowSound = CarAudioSources::newAudioSource(object(), "NOS Blow", 1, 10, 1, nullptr, false, false, false);
    return blowSound.get();
}

void CarController::updateTurbo() {
    if (!useTurbo) return;
    const double dt = step();
    if (!turboSound) {
        turboSound = CarAudioSources::newAudioSource(object(), "Turbo Sound AudioSource", 0.1, 0.5, 0, turboClip(), true, true, false);
        CarAudioSources::newHighPassFilter(turboSound.get(), 10000, 10);
    }
    AudioSource* blow = ensureBlowSource();
    const double gas = effectiveGas();
    // The tenth power keeps boost low until nearly full gas or revs: 0.9 of either adds only about
    // 10.5 of the 30.
    const double target = mathf::clamp(std::pow(gas, 10) * 30 + std::pow(ratio(engineRpm, maxEngineRpm), 10) * 30, 0, 30);
    turboBoost = mathf::lerp(turboBoost, target, dt * 10);

    AudioSource* turbo = turboSound.get();
    if (!turbo) return;
    // The volume trails the boost, so boost below volume * 30 means it is falling: 26 against a
    // volume of 0.9 (27) triggers the blow-off. The test must come before the volume is updated.
    if (turboBoost >= 25 && turboBoost < turbo->volume * 30 && blow && !blow->isPlaying()) {
        const auto& clips = settings().blowoutClip;
        if (!clips.empty()) {
            blow->clip = clips[Random::range(0, static_cast<int>(clips.size()))];
            blow->play();
        }
    }
    turbo->volume = mathf::lerp(turbo->volume, turboBoost / 30, dt * 5);
    turbo->pitch = mathf::lerp(mathf::clamp(turbo->pitch, 2, 3), turboBoost / 30 * 2, dt * 5);
}

void CarController::burnFuel() {
    // At 5000 rpm the tank loses half of fuelConsumptionRate per second, and never goes below
    // empty.
    fuelTank = mathf::clamp(fuelTank - engineRpm / 10000 * fuelConsumptionRate * step(), 0, fuelTankCapacity);
}

void CarController::updateEngineHeat() {
    const double dt = step();
    engineHeat += engineRpm / 10000 * engineHeatRate * dt;
    // Full cooling comes on top of the steady tenth below, so above the threshold the engine loses
    // 1.1 times engineCoolRate per second.
    if (engineHeat > engineCoolingWaterThreshold) engineHeat -= engineCoolRate * dt;
    engineHeat -= engineCoolRate / 10 * dt;
    engineHeat = mathf::clamp(engineHeat, 15, 120);
}

}  // namespace vehicle
