#pragma once
// What a car's slipping tyres leave behind: skid marks on the scene's SkidMarks while a
// tyre slips past its threshold above walking pace, and the particles of the ground under
// it (one particle system per ground entry, below each wheel). One on each drivable car's
// root; it reads the wheels and never changes how the car drives.

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace vehicle {
class CarController;
class CarWheel;
}  // namespace vehicle

namespace visuals {
class SkidMarks;

class TyreEffects : public engine::Component {
public:
    /// The car, on the same object.
    engine::Ref<vehicle::CarController> carController;
    /// The scene's skid marks, found or made before the first frame; none with the settings'
    /// dontUseSkidmarks.
    engine::Ref<SkidMarks> skidmarks;

    /// One wheel's trail and ground effects.
    struct WheelTrail {
        engine::Ref<vehicle::CarWheel> wheel;
        /// Number of the last section of the open trail, -1 for none.
        int lastSkidmark = -1;
        /// Its ground particle systems, one per ground entry, in the entry order.
        int firstParticles = 0;
        /// The ground entry whose particles are on, -1 for none.
        int emitting = -1;
    };
    const std::vector<WheelTrail>& wheels() const { return wheels_; }
    /// Ground particle systems of wheel w for ground entry g (nullptr when none).
    engine::ParticleSystem* particles(int w, int g) const;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onPhysicsStep() override;

private:
    void groundParticles(WheelTrail& trail, int ground, const engine::WheelHit& hit, double forwardSlip, double sidewaysSlip);
    void emit(WheelTrail& trail, int ground);

    std::vector<WheelTrail> wheels_;
    std::vector<engine::Ref<engine::ParticleSystem>> particles_;
    int groundEntries_ = 0;
};

}  // namespace visuals
