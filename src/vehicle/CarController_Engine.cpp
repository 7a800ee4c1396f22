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

double wheelSpeed(const Ref<CarWheel>& wheel) {
    const CarWheel* w = wheel.get();
    return w ? w->wheelRPMToSpeed : 0.0;
}
}  // namespace

void CarController::SetTorqueCurves() {
    // With no gear at all the tables below cannot be made: one gear it is.
    if (totalGears < 1) {
        log("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
        totalGears = 1;
        return;
    }
    const int n = totalGears;
    // resize() keeps the memory, so a steady car never allocates here.
    if (static_cast<int>(maxSpeedForGear.size()) != n) maxSpeedForGear.resize(n);
    if (static_cast<int>(targetSpeedForGear.size()) != n - 1) targetSpeedForGear.resize(n - 1);

    for (int i = 0; i < n; ++i) maxSpeedForGear[i] = maxspeed * 1.1 * (i + 1) / n;
    if (autoGenerateTargetSpeedsForChangingGear)
        for (int i = 0; i < n - 1; ++i)
            targetSpeedForGear[i] = maxspeed * mathf::clamp01(gearShiftingThreshold) * (i + 1) / n;

    if (!autoGenerateGearCurves) {
        if (currentGear >= n) currentGear = n - 1;
        return;
    }
    if (orgMaxSpeed == maxspeed && orgGearShiftingThreshold == gearShiftingThreshold &&
        static_cast<int>(engineTorqueCurve.size()) == n)
        return;

    engineTorqueCurve.resize(n);
    engineTorqueCurve[0].setKeys({{0, 2}, {maxSpeedForGear[0] / 5, 2.5}, {maxSpeedForGear[0], 0}});
    for (int i = 1; i < n; ++i) {
        engineTorqueCurve[i].setKeys({{0, mathf::lerp(1, 0.05, double(i + 1) / n)},
                                      {maxspeed * 0.5 * i / n, mathf::lerp(1, 0.5, double(i) / n)},
                                      {maxspeed * (i + 1) / n, 0.15},
                                      {2 * maxspeed * (i + 1) / n, -3}});
    }
    currentGear = 0;
    orgMaxSpeed = maxspeed;
    orgGearShiftingThreshold = gearShiftingThreshold;
}

double CarController::firstGearTargetSpeed() const {
    if (!targetSpeedForGear.empty()) return targetSpeedForGear[0];
    return maxspeed * mathf::clamp01(gearShiftingThreshold) / std::max(totalGears, 1);
}

void CarController::UpdateEngine() {
    PhysicsBody* body = rigid.get();
    const Vec3 velocity = body ? body->velocity() : Vec3{};
    const double dt = step();
    speed = velocity.length() * 3.6;

    steerAngle = mathf::lerp(orgSteerAngle, highspeedsteerAngle, ratio(speed, highspeedsteerAngleAtspeed));

    const double gas = _gasInput();
    isSleeping = velocity.length() < 0.01 && std::fabs(steerInput) < 0.01 && std::fabs(gas) < 0.01 &&
                 (body ? body->angularVelocity().length() : 0.0) < 0.01;

    const bool front = driveLayout == WheelType::FWD;
    const double w = (front ? wheelSpeed(FrontLeftWheelCollider) + wheelSpeed(FrontRightWheelCollider)
                            : wheelSpeed(RearLeftWheelCollider) + wheelSpeed(RearRightWheelCollider)) *
                     direction * 0.5;
    const double gearTop = currentGear < static_cast<int>(maxSpeedForGear.size()) ? maxSpeedForGear[currentGear] : 0.0;
    const double t = mathf::clamp01(mathf::lerp(0, 1, ratio((1 - clutchInput) * w, gearTop)) + gas * clutchInput + idleInput);

    const double limit = maxEngineRPM * 1.1;
    rawEngineRPM = mathf::moveTowards(rawEngineRPM, limit * t, engineInertia * 100);
    rawEngineRPM = mathf::clamp(rawEngineRPM, 0, std::max(limit, 0.0));
    rawEngineRPM *= _fuelInput();
    engineRPM = mathf::lerp(engineRPM, rawEngineRPM, mathf::lerp(dt * 5, dt * 50, ratio(rawEngineRPM, maxEngineRPM)));

    if (autoReverse()) {
        canGoReverseNow = true;
    } else {
        const double brake = _brakeInput();
        if (brake < 0.5 && speed < 5)
            canGoReverseNow = true;
        else if (brake > 0 && forwardVelocity() > 1)
            canGoReverseNow = false;
    }
}

void CarController::Clutch() {
    if (engineRunning) {
        idleInput = mathf::lerp(1, 0, ratio(engineRPM, minEngineRPM));
        // Full automatic gas up to two thirds of the minimum speed, none from it on.
        minGasInput = minimumSpeed > 0 ? mathf::clamp01(mathf::lerp(3, 0, speed / minimumSpeed)) : 0.0;
    } else {
        idleInput = 0;
        minGasInput = 0;
    }

    double target;
    if (currentGear > 0) {
        target = changingGear ? 1 : 0;
    } else if (useClutchMarginAtFirstGear && launched < 0.25) {
        target = speed > 0 ? 1 / speed : 1;
    } else {
        const double rear = (wheelSpeed(RearLeftWheelCollider) + wheelSpeed(RearRightWheelCollider)) * 0.5;
        target = mathf::lerp(1, mathf::lerp(clutchInertia, 0, ratio(rear, firstGearTargetSpeed())), std::fabs(_gasInput()));
    }
    clutchInput = mathf::lerp(clutchInput, target, step() * 5);
    if (cutGas || _handbrakeInput() >= 0.1 || NGear) clutchInput = 1;
    clutchInput = mathf::clamp01(clutchInput);
}

void CarController::RevLimiter() {
    if (useRevLimiter && engineRPM >= maxEngineRPM)
        cutGas = true;
    else if (engineRPM < maxEngineRPM * 0.95)
        cutGas = false;
}

void CarController::NOS() {
    if (!useNOS) return;
    const double dt = step();
    if (!NOSSound) NOSSound = CarAudioSources::NewAudioSource(object(), "NOS Sound AudioSource", 5, 10, 1, NOSClip(), true, false, false);
    AudioSource* blow = ensureBlowSource();

    if (boostInput > 1.5 && _gasInput() >= 0.8 && NoS > 5) {
        GenerateBooster();
        NoS -= NoSConsumption * dt;
        NoSRegenerateTime = 0;
        if (AudioSource* s = NOSSound.get(); s && !s->isPlaying()) s->play();
        return;
    }
    if (NoS < 100 && NoSRegenerateTime > 5) NoS = std::min(100.0, NoS + 2 * (NoSConsumption / 1.5) * dt);
    NoSRegenerateTime += dt;
    if (AudioSource* s = NOSSound.get(); s && s->isPlaying()) {
        s->stop();
        const auto& clips = settings().blowoutClip;
        if (blow && !clips.empty()) {
            blow->clip = clips[Random::range(0, static_cast<int>(clips.size()))];
            blow->play();
        }
    }
}

AudioSource* CarController::ensureBlowSource() {
    if (!blowSound) blowSound = CarAudioSources::NewAudioSource(object(), "NOS Blow", 1, 10, 1, nullptr, false, false, false);
    return blowSound.get();
}

void CarController::Turbo() {
    if (!useTurbo) return;
    const double dt = step();
    if (!turboSound) {
        turboSound = CarAudioSources::NewAudioSource(object(), "Turbo Sound AudioSource", 0.1, 0.5, 0, turboClip(), true, true, false);
        CarAudioSources::NewHighPassFilter(turboSound.get(), 10000, 10);
    }
    AudioSource* blow = ensureBlowSource();
    const double gas = _gasInput();
    const double target = mathf::clamp(std::pow(gas, 10) * 30 + std::pow(ratio(engineRPM, maxEngineRPM), 10) * 30, 0, 30);
    turboBoost = mathf::lerp(turboBoost, target, dt * 10);

    AudioSource* turbo = turboSound.get();
    if (!turbo) return;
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

void CarController::Fuel() {
    fuelTank = mathf::clamp(fuelTank - engineRPM / 10000 * fuelConsumptionRate * step(), 0, fuelTankCapacity);
}

void CarController::EngineHeat() {
    const double dt = step();
    engineHeat += engineRPM / 10000 * engineHeatRate * dt;
    if (engineHeat > engineCoolingWaterThreshold) engineHeat -= engineCoolRate * dt;
    engineHeat -= engineCoolRate / 10 * dt;
    engineHeat = mathf::clamp(engineHeat, 15, 120);
}

}  // namespace vehicle
