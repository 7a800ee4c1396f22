#pragma once
// The bomb light and beep of the Bomb mode car: it blinks and beeps once per signal period,
// and the period shrinks from 1 s at full bomb health to 0.2 s when the bomb is about to go.

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/rendering.h"

namespace levelplay {
class PlayerHandler;

class BombSignal : public engine::Component {
public:
    /// The blinking light; its intensity in the template is the full one.
    engine::Ref<engine::Light> bombLight;
    /// Runs 0..1 over one signal period.
    double signalTimer = 0;

    /// Beep volume, 0..1.
    static constexpr double kBeepVolume = 0.25;

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onPhysicsStep() override;

private:
    engine::Ref<PlayerHandler> handler_;
    engine::Ref<engine::AudioSource> beep_;
    double fullIntensity_ = 1;
};

}  // namespace levelplay
