#include "visuals/Exhaust.h"

#include "platform/window.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSettings.h"

namespace visuals {
using namespace engine;

namespace {
constexpr double kSmokeBelowKmh = 50;   ///< no smoke at or above this speed, km/h
constexpr double kIdleGas = 0.35;       ///< effective gas up to which the smoke is the idle puff
constexpr double kLiftOffGas = 0.25;    ///< gas at or below which a lift-off flame burns; at or above, it rearms
constexpr double kFlameRpmLow = 5000;   ///< lift-off flame window, rpm
constexpr double kFlameRpmHigh = 5500;
constexpr double kFlameSeconds = 0.5;   ///< longest lift-off flame, s
constexpr double kBoostFlame = 1.5;     ///< boost input from which the flame burns
constexpr double kFlashBrightness = 3;  ///< flash intensity at full strength
}  // namespace

void Exhaust::describe(Fields& f) {
    f("carController", carController);
    f("particle", particle);
    f("flame", flame);
    f("flameLight", flameLight);
    f("flameColor", flameColor);
    f("boostFlameColor", boostFlameColor);
    f("previewFlames", previewFlames);
    f("minEmission", minEmission, atLeast(0));
    f("maxEmission", maxEmission, atLeast(0));
    f("minSize", minSize, atLeast(0));
    f("maxSize", maxSize, atLeast(0));
    f("minSpeed", minSpeed);
    f("maxSpeed", maxSpeed);
}

void Exhaust::onFirstFrame() {
    const vehicle::VehicleSettings* settings = vehicle::VehicleSettings::instance();
    if (settings && settings->dontUseAnyParticleEffects) {
        destroy(&object());
        return;
    }
    // A run that draws no frames never will: the pipe and its particles sleep through it.
    if (!Window::isDrawing()) {
        for (ParticleSystem* p : {particle.get() ? particle.get() : getComponent<ParticleSystem>(), flame.get()})
            if (p) p->setEnabled(false);
        setEnabled(false);
        return;
    }
    if (!carController) carController = getComponentInParent<vehicle::CarController>(true);
    if (!particle) particle = getComponent<ParticleSystem>();
    if (ParticleSystem* f = flame.get(); f && !flameLight) flameLight = f->getComponentInChildren<Light>(true);
    // A random source of its own: the flash never shifts the game's draws.
    rng_ = 0x9E3779B97F4A7C15ull ^ (object().instanceId() * 0xBF58476D1CE4E5B9ull) ^ 1;
    putOut();
}

double Exhaust::nextUnit() {
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return static_cast<double>((rng_ * 0x2545F4914F6CDD1Dull) >> 11) / static_cast<double>(1ull << 53);
}

void Exhaust::putOut() {
    if (ParticleSystem* f = flame.get()) f->emissionEnabled = false;
    if (Light* light = flameLight.get()) {
        light->intensity = 0;
        // A dark light still costs a slot among the lit lights; off, it costs nothing.
        if (light->enabled()) light->setEnabled(false);
    }
    burning_ = false;
}

void Exhaust::onFrame() {
    const vehicle::CarController* car = carController.get();
    ParticleSystem* smokeSystem = particle.get();
    if (!car || !smokeSystem) return;
    // Nothing here is read by play: without drawn frames or particles there is nothing to show.
    if (!Window::isDrawing() || !Quality::current().particles) {
        smokeSystem->emissionEnabled = false;
        if (burning_ || flameTime > 0) putOut();
        return;
    }
    smoke(*car);
    flames(*car);
}

void Exhaust::smoke(const vehicle::CarController& car) {
    ParticleSystem& p = *particle.get();
    if (!car.engineRunning || car.state.speed >= kSmokeBelowKmh) {
        p.emissionEnabled = false;
        return;
    }
    p.emissionEnabled = true;
    if (!p.isPlaying()) p.play();
    const bool idle = car.effectiveGas() <= kIdleGas;
    p.emissionRate = idle ? minEmission : maxEmission;
    p.startSpeed = idle ? minSpeed : maxSpeed;
    p.startSize = idle ? minSize : maxSize;
}

void Exhaust::flames(const vehicle::CarController& car) {
    if (!car.engineRunning) {
        particle->emissionEnabled = false;
        putOut();
        return;
    }
    const double gas = car.effectiveGas();
    const double boost = car.effectiveBoost();
    const double rpm = car.state.engineRpm;
    if (gas >= kLiftOffGas) flameTime = 0;
    const bool boosting = boost >= kBoostFlame;
    const bool liftOff = car.tuning.useExhaustFlame && rpm >= kFlameRpmLow && rpm <= kFlameRpmHigh && gas <= kLiftOffGas &&
                         flameTime <= kFlameSeconds;
    if (!liftOff && !boosting && !previewFlames) {
        putOut();
        return;
    }
    if (!burning_) ++pops_;
    burning_ = true;
    flameTime += Time::deltaTime();
    const Color colour = boosting ? boostFlameColor : flameColor;
    if (ParticleSystem* f = flame.get()) {
        f->emissionEnabled = true;
        if (!f->isPlaying()) f->play();
        f->startColor = colour;
    }
    if (Light* light = flameLight.get()) {
        if (!light->enabled()) light->setEnabled(true);
        light->intensity = kFlashBrightness * (0.25 + 0.75 * nextUnit());
        light->color = colour;
    }
}

}  // namespace visuals
