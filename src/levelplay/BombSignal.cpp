/*
 * Turns the handler's bomb health into a blink and beep rate, advanced in physics steps; without a
 * handler among its parents the signal stays still.
 */
#include "levelplay/BombSignal.h"

#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "vehicle/CarAudioSources.h"

namespace levelplay {
using namespace engine;

void BombSignal::describe(Fields& f) {
    f("bombLight", bombLight);
    f("signalTimer", signalTimer);
}

void BombSignal::onCreate() {
    handler_ = getComponentInParent<PlayerHandler>();
    // Read before the first step dims the light, since this is the only record of its full
    // brightness.
    if (const Light* light = bombLight.get()) fullIntensity_ = light->intensity;
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    if (kit && kit->bombTimerAudioClip)
        beep_ = vehicle::CarAudioSources::newAudioSource(object(), "Bomb Timer", 5, 20, kBeepVolume,
                                                      kit->bombTimerAudioClip, false, false, false);
}

void BombSignal::onPhysicsStep() {
    const PlayerHandler* handler = handler_.get();
    if (!handler) return;
    const double dt = Time::deltaTime();
    // Five signals a second at health 0, one at health 100.
    signalTimer += dt * mathf::lerp(5, 1, handler->bombHealth / 100);
    // The light heads for full in the first half of the period and for dark in the second. At
    // health 50 the timer gains 3 per second, so each half lasts about 0.17 s.
    if (Light* light = bombLight.get()) {
        const double target = signalTimer < 0.5 ? fullIntensity_ : 0.0;
        light->intensity = mathf::lerp(light->intensity, target, 50 * dt);
    }
    if (signalTimer >= 1) {
        signalTimer = 0;
        if (AudioSource* beep = beep_.get()) beep->play();
    }
}

}  // namespace levelplay
