/*
 * Signals the bomb's state with a blinking light and a beep that quicken as its health falls. Each
 * physics step advances one timer from 0 to 1; the light follows its first half, and the beep
 * marks its end. Without a player handler above it, nothing runs.
 */
#include "levelplay/KX_Bomb.h"

#include "levelplay/KX_PlayerHandler.h"
#include "levelplay/KX_TarvossProperties.h"
#include "vehicle/VMX_CreateAudioSource.h"

using namespace engine;

void KX_Bomb::describe(Fields& f) {
    f("bombLight", bombLight);
    f("signalTimer", signalTimer);
}

void KX_Bomb::onCreate() {
    handler_ = getComponentInParent<KX_PlayerHandler>();
    // Remembered here because the blinking overwrites the light's own intensity.
    if (const Light* light = bombLight.get()) fullIntensity_ = light->intensity;
    const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
    if (kit && kit->bombTimerAudioClip)
        beep_ = VMX_CreateAudioSource::NewAudioSource(object(), "Bomb Timer", 5, 20, kBeepVolume,
                                                      kit->bombTimerAudioClip, false, false, false);
}

void KX_Bomb::onPhysicsStep() {
    const KX_PlayerHandler* handler = handler_.get();
    if (!handler) return;
    const double dt = Time::deltaTime();
    // Five signals a second at health 0, one at health 100.
    signalTimer += dt * mathf::lerp(5, 1, handler->bombHealth / 100);
    if (Light* light = bombLight.get()) {
        const double target = signalTimer < 0.5 ? fullIntensity_ : 0.0;
        // The light eases towards its target; a step of 0.02 s gives a factor of 1, which reaches
        // it at once.
        light->intensity = mathf::lerp(light->intensity, target, 50 * dt);
    }
    if (signalTimer >= 1) {
        signalTimer = 0;
        if (AudioSource* beep = beep_.get()) beep->play();
    }
}
