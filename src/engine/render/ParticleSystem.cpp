// Particles: simulated on the CPU in game time, drawn as camera-facing quads.

#include "engine/render/RenderSystem.h"
#include "platform/time.h"

namespace engine {

namespace {
// xorshift64*: a random source of the system's own, so effects never shift the game's draws.
double nextUnit(uint64_t& s) {
    // The state must not be 0: shifts and xors of zero give zero, and every draw would then be 0.
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // always below 1.
    return static_cast<double>((s * 0x2545F4914F6CDD1Dull) >> 11) / static_cast<double>(1ull << 53);
}
}  // namespace

void ParticleSystem::describe(Fields& f) {
    Renderer::describe(f);
    f("playOnEnable", playOnEnable);
    f("emissionEnabled", emissionEnabled);
    f("emissionRate", emissionRate, atLeast(0));
    f("startLifetime", startLifetime, atLeast(0));
    f("startSize", startSize, atLeast(0));
    f("startSpeed", startSpeed);
    f("startColor", startColor);
    f("coneAngle", coneAngle);
    f("gravityModifier", gravityModifier);
    f("maxParticles", maxParticles, atLeast(0));
    f("endSizeFactor", endSizeFactor, atLeast(0));
    f("looping", looping);
    f("duration", duration, atLeast(0));
}

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    // Zero marks a system not yet seeded. Mixing in the instance id gives systems different
    // sequences, and enabling again continues the old one.
    if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull ^ (object().instanceId() * 0xBF58476D1CE4E5B9ull) ^ 1;
    // The clamp matters: a negative count cast to size_t would ask for a huge allocation.
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    if (playOnEnable) play();
}

void ParticleSystem::onDisable() {
    Renderer::onDisable();
    playing_ = false;
}

void ParticleSystem::play() {
    // Calling play() on a running system does not restart its cycle.
    if (!playing_) cycleTime_ = 0;
    playing_ = true;
}
// Particles already in flight live on and age out in onFrame; clear() removes them at once.
void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::clear() {
    playing_ = false;
    particles_.clear();
    emitDebt_ = 0;
}

void ParticleSystem::emit(int count) {
    // Works while stopped or with emission disabled; only maxParticles limits it.
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // A direction inside the cone around the object's forward axis, uniform over its cap.
    double cosMax = std::cos(std::clamp(coneAngle, 0.0, 180.0) * kDeg2Rad);
    // Equal steps in z cover equal areas of a sphere, so a uniform z spreads directions evenly. An
    // angle of 0 gives z = 1, straight ahead; 90 gives cosMax = 0, a half sphere.
    double z = 1.0 - nextUnit(rng_) * (1.0 - cosMax);
    double phi = nextUnit(rng_) * 2.0 * kPi;
    double r = std::sqrt(std::max(0.0, 1.0 - z * z));
    Vec3 local{r * std::cos(phi), r * std::sin(phi), z};
    Vec3 dir = transform().rotation() * local;
    Particle p;
    // Stored in world space, so particles stay behind when the object moves.
    p.position = transform().position();
    p.velocity = dir * startSpeed;
    p.color = startColor;
    p.size = static_cast<float>(startSize);
    p.age = 0;
    p.lifetime = static_cast<float>(std::max(startLifetime, 1e-3));
    particles_.push_back(p);
}

void ParticleSystem::onFrame() {
    const double dt = Time::deltaTime();
    if (dt <= 0) return;
    const Vec3 gravity{0, -9.81 * gravityModifier, 0};
    for (Particle& p : particles_) {
        p.age += static_cast<float>(dt);
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Comes before the playing_ check so that a stopped system still loses its old particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    cycleTime_ += dt;
    if (!looping && cycleTime_ > duration) {
        playing_ = false;
        return;
    }
    if (!emissionEnabled || emissionRate <= 0) {
        // Dropped so that enabling emission again does not start with a leftover fraction.
        emitDebt_ = 0;
        return;
    }
    // Carries fractions between frames: at rate 30 and dt 0.02 the debt goes 0.6, then 1.2, which
    // spawns one and keeps 0.2.
    emitDebt_ += emissionRate * dt;
    while (emitDebt_ >= 1.0) {
        emitDebt_ -= 1.0;
        spawn();
    }
}

Bounds ParticleSystem::bounds() const {
    Bounds b{transform().position(), {}};
    double grow = 0;
    for (const Particle& p : particles_) {
        b.encapsulate(p.position);
        grow = std::max(grow, static_cast<double>(p.size) * std::max(1.0, endSizeFactor));
    }
    // Grows the full size by the widest quad, half on each side: size 2 with endSizeFactor 3 adds
    // 6, so 3 per side.
    return {b.center, b.size() + Vec3{grow, grow, grow}};
}

std::shared_ptr<Material> ParticleSystem::defaultMaterial(int) const { return nullptr; }

}  // namespace engine
