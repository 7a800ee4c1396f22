#pragma once
// One exhaust pipe, on a particle-system object below the car facing out of the pipe: it
// puffs smoke while the engine runs at low speed (thicker under gas), and shoots a flame
// with a flash of light when the driver lifts off high in the rev range (a gear change
// does) or while nitrous is in use. It reads the car's controller and changes only what is
// drawn.

#include <cstdint>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace vehicle {
class CarController;
}

namespace visuals {

class Exhaust : public engine::Component {
public:
    /// The car, on this object or above it; found at start.
    engine::Ref<vehicle::CarController> carController;
    /// The smoke: the particle system on this object.
    engine::Ref<engine::ParticleSystem> particle;
    /// The flame (optional), and the first light below it, the flash.
    engine::Ref<engine::ParticleSystem> flame;
    engine::Ref<engine::Light> flameLight;
    /// Time the current lift-off flame has burned, s.
    double flameTime = 0;
    engine::Color flameColor{1, 0, 0, 1};
    engine::Color boostFlameColor{0, 0, 1, 1};
    /// Show the flame at all times while the engine runs.
    bool previewFlames = false;
    /// Smoke at idle and under gas: particles per second, start size (m), start speed (m/s).
    double minEmission = 5, maxEmission = 50;
    double minSize = 2.5, maxSize = 5;
    double minSpeed = 0.5, maxSpeed = 5;

    /// The flame burns in this frame.
    bool isBurning() const { return burning_; }
    /// Flames lit so far (each lift-off or boost that lit one counts once): the pops.
    int pops() const { return pops_; }

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void smoke(const vehicle::CarController& car);
    void flames(const vehicle::CarController& car);
    void putOut();
    double nextUnit();

    bool burning_ = false;
    int pops_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace visuals
