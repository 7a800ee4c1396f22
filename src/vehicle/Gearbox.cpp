/*
 * Chooses the car's gear and direction from speed, brake and shift requests. The speed and torque
 * tables are derived from the tuning, and the physics step compares the car's speed with them to
 * decide on automatic shifts. Automatic and manual shifts both end in one timed sequence, which
 * alone sets the direction and, apart from the table rebuild, the current gear. The changingGear
 * flag in the car's state marks a running sequence and holds back further automatic shifts until
 * it ends.
 */
#include "vehicle/Gearbox.h"

#include "platform/random.h"
#include "vehicle/CarController.h"
#include "vehicle/CarAudioSources.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

void Gearbox::rebuildTables(CarController& car) {
    CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    // With no gear at all the tables below cannot be made: one gear it is.
    if (tuning.totalGears < 1) {
        log("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
        tuning.totalGears = 1;
        return;
    }
    const int n = tuning.totalGears;
    // resize() keeps the memory, so a steady car never allocates here.
    if (static_cast<int>(tuning.maxSpeedForGear.size()) != n) tuning.maxSpeedForGear.resize(n);
    // The entries are the shift points between neighbouring gears, so n gears have n - 1 of them
    // and a single gear has none.
    if (static_cast<int>(tuning.targetSpeedForGear.size()) != n - 1) tuning.targetSpeedForGear.resize(n - 1);

    // With a top speed of 240 and 6 gears the first gear reaches 44 and the last 264, a tenth
    // above the car's own limit.
    for (int i = 0; i < n; ++i) tuning.maxSpeedForGear[i] = tuning.maxSpeed * 1.1 * (i + 1) / n;
    if (tuning.autoGenerateTargetSpeedsForChangingGear)
        for (int i = 0; i < n - 1; ++i)
            tuning.targetSpeedForGear[i] = tuning.maxSpeed * mathf::clamp01(tuning.gearShiftingThreshold) * (i + 1) / n;

    // Supplied curves stay untouched; only the gear index is pulled back in range in case the
    // number of gears shrank.
    if (!tuning.autoGenerateGearCurves) {
        if (state.currentGear >= n) state.currentGear = n - 1;
        return;
    }
    // The curves depend on these values alone, so an unchanged car keeps both its curves and its
    // current gear.
    if (state.gearTablesMaxSpeed == tuning.maxSpeed &&
        state.gearTablesShiftingThreshold == tuning.gearShiftingThreshold &&
        static_cast<int>(tuning.gearTorqueCurves.size()) == n)
        return;

    tuning.gearTorqueCurves.resize(n);
    tuning.gearTorqueCurves[0].setKeys({{0, 2}, {tuning.maxSpeedForGear[0] / 5, 2.5}, {tuning.maxSpeedForGear[0], 0}});
    // Higher gears pull less from standstill. For i = 1 of 6 gears at a top speed of 240 the keys
    // are about 0.68 at 0, 0.92 at 20, 0.15 at 80 and -3 at 160; the negative end makes the gear
    // hold the car back when overrun.
    for (int i = 1; i < n; ++i) {
        tuning.gearTorqueCurves[i].setKeys({{0, mathf::lerp(1, 0.05, double(i + 1) / n)},
                                            {tuning.maxSpeed * 0.5 * i / n, mathf::lerp(1, 0.5, double(i) / n)},
                                            {tuning.maxSpeed * (i + 1) / n, 0.15},
                                            {2 * tuning.maxSpeed * (i + 1) / n, -3}});
    }
    state.currentGear = 0;
    state.gearTablesMaxSpeed = tuning.maxSpeed;
    state.gearTablesShiftingThreshold = tuning.gearShiftingThreshold;
}

double Gearbox::firstGearTargetSpeed(const CarController& car) {
    const CarTuning& tuning = car.tuning;
    if (!tuning.targetSpeedForGear.empty()) return tuning.targetSpeedForGear[0];
    // One gear, a top speed of 240 and a threshold of 0.8 give 192.
    return tuning.maxSpeed * mathf::clamp01(tuning.gearShiftingThreshold) / std::max(tuning.totalGears, 1);
}

void Gearbox::step(CarController& car) {
    const CarTuning& tuning = car.tuning;
    const CarState& state = car.state;
    const double forward = car.forwardVelocity();
    if (!car.externalController) {
        // Reverse needs a firm brake and almost no forward speed; leaving it needs the brake
        // nearly released. The gap between 0.9 and 0.1 keeps a half-pressed brake from flipping
        // the direction back and forth.
        if (car.brakeInput > 0.9 && forward < 1 && state.canGoReverseNow && isAutomatic(car) && !state.changingGear &&
            state.direction != -1)
            changeGear(car, -1);
        if (car.brakeInput < 0.1 && forward > -1 && state.direction == -1 && !state.changingGear && isAutomatic(car))
            changeGear(car, 0);
    }

    if (car.automaticGear()) {
        const int n = tuning.totalGears;
        const CarWheel* frontLeft = car.frontLeftWheel.get();
        const bool rollingForward = frontLeft && frontLeft->rpm() > 0;
        // Upshifts come at 90% of the gear's target and downshifts below 70% of the lower gear's.
        // With a first target of 32 the car shifts up at 28.8 and back below 22.4, so a speed in
        // between does not make it hunt. A missing front left wheel counts as not rolling, which
        // blocks upshifts.
        if (state.currentGear < n - 1 && !state.changingGear &&
            state.currentGear < static_cast<int>(tuning.targetSpeedForGear.size()) &&
            state.speed >= tuning.targetSpeedForGear[state.currentGear] * 0.9 && rollingForward &&
            !(tuning.semiAutomaticGear && state.direction == -1))
            changeGear(car, state.currentGear + 1);
        if (state.currentGear > 0 && !state.changingGear &&
            state.currentGear - 1 < static_cast<int>(tuning.targetSpeedForGear.size()) &&
            state.speed < 0.7 * tuning.targetSpeedForGear[state.currentGear - 1] && state.direction != -1)
            changeGear(car, state.currentGear - 1);
    }

    if (AudioSource* reverse = car.sounds.reversingSound.get()) {
        if (state.direction == -1) {
            // The beep gets louder and higher with speed: 16 km/h against a first target of 32
            // gives 0.5. The lower bound on the divisor keeps a zero target from dividing by zero.
            reverse->volume = reverse->pitch =
                mathf::lerp(0, 1, state.speed / std::max(firstGearTargetSpeed(car), 1e-6));
            if (!reverse->isPlaying()) reverse->play();
        } else {
            if (reverse->isPlaying()) reverse->stop();
            reverse->volume = reverse->pitch = 0;
        }
    }
}

void Gearbox::changeGear(CarController& car, int gear) { car.startSequence(changeGearSequence(car, gear)); }

// The sequence keeps references to the car across its wait, so the car has to outlive it.
Sequence Gearbox::changeGearSequence(CarController& car, int gear) {
    const CarTuning& tuning = car.tuning;
    CarState& state = car.state;
    state.changingGear = true;
    const VehicleSettings& shared = car.settings();
    if (shared.useTelemetry) logLine("Shifted to: ", gear);
    if (!shared.gearShiftingClips.empty()) {
        const auto& clips = shared.gearShiftingClips;
        car.sounds.gearShiftingSound = CarAudioSources::newAudioSource(
            car.object(), "Gear Shifting AudioSource", 0, 0.5, shared.maxGearShiftingSoundVolume,
            clips[LooksRandom::range(0, static_cast<int>(clips.size()))], false, true, true);
    }
    // The old gear and direction stay in force during the delay. Neutral is read afterwards, so
    // pressing it in the meantime still counts.
    co_await WaitSeconds{tuning.gearShiftingDelay};
    // Reverse shares index 0 with first gear; only the direction tells them apart.
    if (gear == -1) {
        state.currentGear = 0;
        state.direction = car.neutralGear ? 0 : -1;
    } else {
        // A gear outside the box (a stale button, a table that shrank) takes the nearest one.
        state.currentGear = std::clamp(gear, 0, std::max(tuning.totalGears - 1, 0));
        state.direction = car.neutralGear ? 0 : 1;
    }
    state.changingGear = false;
}

void Gearbox::shiftUp(CarController& car) {
    const CarTuning& tuning = car.tuning;
    const CarState& state = car.state;
    if (state.currentGear >= tuning.totalGears - 1 || state.changingGear) return;
    // Out of reverse the next gear up is first, index 0, not index 1.
    if (state.direction == -1)
        changeGear(car, 0);
    else
        changeGear(car, state.currentGear + 1);
}

void Gearbox::shiftDown(CarController& car) {
    const CarState& state = car.state;
    if (state.currentGear < 0) return;
    // From index 0 this asks for -1, which engages reverse.
    changeGear(car, state.currentGear - 1);
}

bool Gearbox::isAutomatic(const CarController& car) { return car.automaticGear() && !car.tuning.semiAutomaticGear; }

}  // namespace vehicle
