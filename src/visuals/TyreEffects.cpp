/*
 * Turns each wheel's ground contact into dust and skid marks. The first frame gathers the car's
 * wheels and gives each one a particle system per ground entry; each physics step then reads the
 * contact's slip, picks the system to emit and extends or ends the wheel's trail. A trail is
 * carried by lastSkidmark, the number of the section last added, with -1 meaning that the next
 * section opens a new trail.
 */
#include "visuals/TyreEffects.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/window.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"
#include "vehicle/GroundMaterials.h"
#include "vehicle/VehicleSettings.h"
#include "visuals/SkidMarks.h"

namespace visuals {
using namespace engine;

namespace {
/// Below this body speed a spinning tyre leaves no mark, m/s.
constexpr double kMarkingSpeed = 1.0;
/// The contact lags the drawn car by a step or two; marks go that far ahead.
constexpr double kMarkLeadSteps = 2.0;
}  // namespace

void TyreEffects::describe(Fields& f) {
    f("carController", carController);
    f("skidmarks", skidmarks);
}

void TyreEffects::onFirstFrame() {
    if (!carController) carController = getComponent<vehicle::CarController>();
    const vehicle::CarController* car = carController.get();
    const vehicle::VehicleSettings* settings = vehicle::VehicleSettings::instance();
    // A run that draws no frames never will: no marks, no particles, no work in its steps.
    if (!car || !settings || !Window::isDrawing()) {
        setEnabled(false);
        return;
    }
    if (!skidmarks) skidmarks = SkidMarks::inScene(*settings);

    const vehicle::GroundMaterials* grounds = vehicle::GroundMaterials::instance();
    // Zero entries turn the dust off: no systems are created and groundParticles always asks for
    // none.
    groundEntries_ = grounds && !settings->dontUseAnyParticleEffects ? static_cast<int>(grounds->frictions.size()) : 0;
    wheels_.clear();
    particles_.clear();
    for (const Ref<vehicle::CarWheel>& ref : car->allWheels) {
        vehicle::CarWheel* wheel = ref.get();
        if (!wheel) continue;
        WheelTrail trail;
        trail.wheel = wheel;
        // The systems of all wheels lie in one flat list, wheel after wheel. With 3 ground entries
        // the second wheel starts at 3, and its system for ground 2 is at index 5.
        trail.firstParticles = static_cast<int>(particles_.size());
        for (int g = 0; g < groundEntries_; ++g) {
            const TemplateRef& templ = grounds->frictions[static_cast<size_t>(g)].groundParticles;
            SceneObject* copy = templ.empty() ? nullptr : instantiate(templ, &wheel->object());
            ParticleSystem* system = copy ? copy->getComponent<ParticleSystem>() : nullptr;
            if (copy) copy->transform().setLocalPositionAndRotation(Vec3{}, Quat::identity());
            if (system) system->emissionEnabled = false;
            // A null is stored too when the ground has no template or the copy has no system;
            // skipping it would shift the index of every later entry.
            particles_.emplace_back(system);
        }
        wheels_.push_back(trail);
    }
}

// The index w counts the wheels kept at the first frame, which differs from the place in allWheels
// if a null reference was skipped there. Out-of-range indices give nullptr, as may a ground
// without particles.
ParticleSystem* TyreEffects::particles(int w, int g) const {
    if (w < 0 || w >= static_cast<int>(wheels_.size()) || g < 0 || g >= groundEntries_) return nullptr;
    return particles_[static_cast<size_t>(wheels_[static_cast<size_t>(w)].firstParticles + g)].get();
}

// Switches the wheel to one ground's system, or to none for -1. The last choice is remembered, so
// the systems are touched only when it changes.
void TyreEffects::emit(WheelTrail& trail, int ground) {
    if (trail.emitting == ground) return;
    for (int g = 0; g < groundEntries_; ++g)
        if (ParticleSystem* p = particles_[static_cast<size_t>(trail.firstParticles + g)].get()) {
            p->emissionEnabled = g == ground;
            if (g == ground && !p->isPlaying()) p->play();
        }
    trail.emitting = ground;
}

void TyreEffects::groundParticles(WheelTrail& trail, int ground, const WheelHit& hit, double forwardSlip, double sidewaysSlip) {
    const vehicle::GroundMaterials* grounds = vehicle::GroundMaterials::instance();
    if (groundEntries_ == 0 || ground < 0 || !grounds) return emit(trail, -1);
    const double threshold = grounds->frictions[static_cast<size_t>(ground)].slip;
    // Either slip alone is enough, but it must exceed the ground's own threshold, which is
    // separate from the startSlipValue used for marks.
    emit(trail, threshold < sidewaysSlip || threshold < forwardSlip ? ground : -1);
    // The systems hang below the wheel's anchor; the dust comes from where the tyre touches.
    if (trail.emitting != -1)
        if (ParticleSystem* p = particles_[static_cast<size_t>(trail.firstParticles + trail.emitting)].get())
            p->transform().setPosition(hit.point);
}

void TyreEffects::onPhysicsStep() {
    const vehicle::CarController* car = carController.get();
    if (!car || car->state.isSleeping) return;
    // Nothing here is read by play: a run nobody watches, or a quality level without
    // effects, skips it all.
    const bool marks = SkidMarks::shown();
    const bool dust = Window::isDrawing() && Quality::current().particles;
    if (!marks && !dust) {
        for (WheelTrail& trail : wheels_) {
            // Ending the trail here keeps marks laid after effects return from being joined across
            // the gap to old ones.
            trail.lastSkidmark = -1;
            if (trail.emitting != -1) emit(trail, -1);
        }
        return;
    }
    const PhysicsBody* body = car->rigid.get();
    const Vec3 velocity = body ? body->velocity() : Vec3{};
    const vehicle::GroundMaterials* grounds = vehicle::GroundMaterials::instance();
    SkidMarks* manager = marks ? skidmarks.get() : nullptr;

    for (WheelTrail& trail : wheels_) {
        const vehicle::CarWheel* wheel = trail.wheel.get();
        const Wheel* physics = wheel ? wheel->physicsWheel() : nullptr;
        WheelHit hit;
        const bool grounded = physics && physics->getGroundHit(hit);
        // Slip is signed, so its size is taken; a wheel in the air counts as zero slip.
        const double forward = grounded ? std::fabs(hit.forwardSlip) : 0.0;
        const double sideways = grounded ? std::fabs(hit.sidewaysSlip) : 0.0;

        if (dust) {
            const auto* entry = grounded && grounds ? grounds->forLayer(hit.collider ? hit.collider->object().layer() : -1) : nullptr;
            // The entry's offset within frictions is its ground index, matching the order in which
            // the systems were created. This relies on forLayer returning a pointer into that same
            // array; no entry becomes -1, which stops the dust.
            groundParticles(trail, entry ? static_cast<int>(entry - grounds->frictions.data()) : -1, hit, forward, sideways);
        } else if (trail.emitting != -1) {
            emit(trail, -1);
        }

        if (!manager) {
            trail.lastSkidmark = -1;
            continue;
        }
        const double start = wheel->startSlipValue;
        if ((sideways > start || forward > start) && velocity.length() > kMarkingSpeed) {
            // At 20 m/s with a 0.02 s step the mark is placed 0.8 m ahead of the contact point.
            const Vec3 at = hit.point + velocity * (kMarkLeadSteps * Time::fixedDeltaTime());
            // The darkness is the mean of both slips: 0.6 sideways and 0.2 forward give 0.4, and
            // the ring caps it at 1. The returned number becomes the predecessor for the next
            // step's section.
            trail.lastSkidmark = manager->addSkidMark(at, hit.normal, 0.5 * sideways + 0.5 * forward, trail.lastSkidmark);
        } else {
            // Grip regained, or the car nearly stopped: the next slip starts a separate trail.
            trail.lastSkidmark = -1;
        }
    }
}

}  // namespace visuals
