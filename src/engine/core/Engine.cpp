#include <cassert>
#include <chrono>

#include "engine/core/EngineState.h"

namespace engine {

using A = EngineAccess;

namespace {
EngineState* gState = nullptr;

struct ClassStateReset {
    uint64_t id;
    std::function<void()> reset;
};
std::vector<ClassStateReset>& classStateResets() {
    static std::vector<ClassStateReset> list;
    return list;
}
uint64_t lastResetId = 0;
}  // namespace

namespace detail {
uint64_t registerClassStateReset(std::function<void()> reset) {
    classStateResets().push_back({++lastResetId, std::move(reset)});
    return lastResetId;
}
void unregisterClassStateReset(uint64_t id) {
    std::erase_if(classStateResets(), [id](const ClassStateReset& r) { return r.id == id; });
}
}  // namespace detail

EngineState& state() {
    assert(gState && "no Engine exists: construct one before using the world");
    return *gState;
}
bool hasState() { return gState != nullptr; }

namespace {
const Services kNoServices;
}
const Services& services() { return gState ? gState->services : kNoServices; }

/// Makes the engine's own systems (input, interface, physics, navigation, rendering,
/// audio), adds them and fills the service table; defined in startup/.
void installEngineSystems(Engine& engine, EngineState& state);

struct Engine::Impl {
    EngineState state;
};

Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>()) {
    assert(!gState && "only one Engine may exist at a time");
    gState = &impl_->state;
    EngineState& s = impl_->state;
    s.config = std::move(config);
    s.engine = this;
    for (auto& r : classStateResets()) r.reset();
    Random::seed(s.config.seed);
    loadProjectSettings();
    installEngineSystems(*this, s);
}

Engine::~Engine() {
    clearWorld();
    EngineState& s = impl_->state;
    // The world is empty by now; nothing asks for a service while they go.
    s.services = Services{};
    s.systemPtrs.clear();
    s.systems.clear();
    gState = nullptr;
}

Engine& Engine::get() {
    assert(gState && "no Engine exists");
    return *gState->engine;
}
bool Engine::exists() { return gState != nullptr; }
const EngineConfig& Engine::config() const { return impl_->state.config; }

void Engine::addSystem(std::unique_ptr<EngineSystem> system) {
    impl_->state.systemPtrs.push_back(system.get());
    impl_->state.systems.push_back(std::move(system));
}
const std::vector<EngineSystem*>& Engine::systemList() const { return impl_->state.systemPtrs; }

void Engine::quit() { impl_->state.quit = true; }
bool Engine::quitRequested() const { return impl_->state.quit; }

bool loadSceneIndexNow(int buildIndex, std::optional<uint64_t> seed = std::nullopt);
bool loadSceneFileNow(const std::string& path);
bool Engine::loadScene(int buildIndex) { return loadSceneIndexNow(buildIndex); }
bool Engine::loadSceneFile(const std::string& path) { return loadSceneFileNow(path); }

void Engine::clearWorld() {
    EngineState& s = impl_->state;
    std::vector<Ref<SceneObject>> roots;
    for (SceneObject* o : s.objects)
        if (o && !o->parent()) roots.emplace_back(o);
    for (auto& r : roots)
        if (SceneObject* o = r.get()) destroyNow(*o);
    processDestroyQueue();
    killAllSequences();
    s.invocations.clear();
    s.delayedDestroys.clear();
    compactLists();
}

namespace {
template <class F>
void forEachActive(std::vector<Component*>& list, F&& call) {
    // Index loop over the entries present at the start: components added meanwhile
    // wait for the next frame, destroyed ones read as nullptr until compacted.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && A::firstFrameDone(*c) && c->enabled() && c->object().activeInHierarchy()) call(*c);
    }
}
}  // namespace

// The frame, in order:
//   1. systems' beginFrame (input, window events)
//   2. game time advances by the real frame time times the time scale
//   3. physics steps to catch up with game time; each: pending first frames,
//      onPhysicsStep, sequences waiting for a physics step, the world step with its
//      contact and trigger callbacks
//   4. onFirstFrame of new components
//   5. onFrame
//   6. due scheduled calls, then resumed sequences (next frame, game and real time)
//   7. onLateFrame
//   8. systems' render
//   9. sequences waiting for the end of the frame
//  10. deferred destruction
//  11. a pending scene switch, then systems' endFrame
void Engine::runFrame(double realSeconds) {
    EngineState& s = impl_->state;
    TimeState& t = s.time;
    double real = realSeconds < 0 ? s.config.fixedFrameTime : realSeconds;
    for (EngineSystem* sys : s.systemPtrs) sys->beginFrame(real);

    ++t.frameCount;
    t.unscaledDeltaTime = real;
    t.unscaledTime += real;
    double scaled = std::min(real, s.config.maxFrameTime) * t.timeScale;
    t.frameDeltaTime = scaled;
    t.time += scaled;

    t.physicsAccumulator += scaled;
    while (t.fixedDeltaTime > 0 && t.physicsAccumulator >= t.fixedDeltaTime - 1e-9) {
        t.physicsAccumulator -= t.fixedDeltaTime;
        runFirstFrames();
        ++t.physicsStepCount;
        t.inPhysicsStep = true;
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        forEachActive(s.physicsList, [](Component& c) { c.onPhysicsStep(); });
        resumeSequences(WaitKind::PhysicsStep);
        for (EngineSystem* sys : s.systemPtrs) sys->physicsStep(t.fixedDeltaTime);
        t.inPhysicsStep = false;
    }
    t.deltaTime = scaled;

    runFirstFrames();
    forEachActive(s.frameList, [](Component& c) { c.onFrame(); });
    runInvocations();
    resumeSequences(WaitKind::NextFrame);
    forEachActive(s.lateList, [](Component& c) { c.onLateFrame(); });
    for (EngineSystem* sys : s.systemPtrs) sys->render();
    resumeSequences(WaitKind::EndOfFrame);
    processDestroyQueue();
    switchScenes();
    for (EngineSystem* sys : s.systemPtrs) sys->endFrame();
}

void Engine::runFrames(int64_t frames) {
    for (int64_t i = 0; i < frames && !impl_->state.quit; ++i) runFrame();
}

// ---- Time -------------------------------------------------------------------

double Time::timeScale() { return state().time.timeScale; }
void Time::setTimeScale(double scale) { state().time.timeScale = std::max(0.0, scale); }
double Time::deltaTime() { return state().time.deltaTime; }
double Time::unscaledDeltaTime() { return state().time.unscaledDeltaTime; }
double Time::fixedDeltaTime() { return state().time.fixedDeltaTime; }
void Time::setFixedDeltaTime(double seconds) {
    if (seconds > 0) state().time.fixedDeltaTime = seconds;
}
double Time::time() {
    const TimeState& t = state().time;
    return t.inPhysicsStep ? t.fixedTime : t.time;
}
double Time::timeSinceLevelLoad() { return state().time.time - state().time.sceneStartTime; }
double Time::realtimeSinceStartup() { return state().time.unscaledTime; }
int64_t Time::frameCount() { return state().time.frameCount; }
bool Time::inPhysicsStep() { return state().time.inPhysicsStep; }

// ---- Random: xoshiro256**, seeded through splitmix64 --------------------------

namespace {
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// splitmix64's finaliser: every bit of the result depends on every bit of z.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct RandomStream {
    uint64_t s[4];

    uint64_t next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }

    void seed(uint64_t seed) {
        uint64_t x = seed;
        for (auto& word : s) {
            x += 0x9E3779B97F4A7C15ull;
            word = mix(x);
        }
    }

    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
        // Rejection keeps every value equally likely.
        uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t r;
        do r = next();
        while (r >= limit);
        return static_cast<int>(lo + static_cast<int64_t>(r % span));
    }

    double value() { return static_cast<double>(next() >> 11) / static_cast<double>((1ull << 53) - 1); }
    double range(double lo, double hi) { return lo + (hi - lo) * value(); }

    Vec3 insideUnitSphere() {
        while (true) {
            Vec3 v{range(-1.0, 1.0), range(-1.0, 1.0), range(-1.0, 1.0)};
            if (v.sqrLength() <= 1.0) return v;
        }
    }

    Vec2 insideUnitCircle() {
        while (true) {
            Vec2 v{range(-1.0, 1.0), range(-1.0, 1.0)};
            if (v.x * v.x + v.y * v.y <= 1.0) return v;
        }
    }
};

RandomStream gRandom{{1, 2, 3, 4}};
RandomStream gLooksRandom{{5, 6, 7, 8}};
// Added to the seed for the looks' stream, so the two never run in step.
constexpr uint64_t kLooksSeedOffset = 0x6C6F6F6B73ull;
}  // namespace

void Random::seed(uint64_t seed) {
    gRandom.seed(seed);
    gLooksRandom.seed(seed + kLooksSeedOffset);
}
int Random::range(int lo, int hi) { return gRandom.range(lo, hi); }
double Random::value() { return gRandom.value(); }
double Random::range(double lo, double hi) { return gRandom.range(lo, hi); }
Vec3 Random::insideUnitSphere() { return gRandom.insideUnitSphere(); }
Vec2 Random::insideUnitCircle() { return gRandom.insideUnitCircle(); }
int Random::fromKey(uint64_t key, int count) {
    return count <= 1 ? 0 : static_cast<int>(mix(key) % static_cast<uint64_t>(count));
}

int LooksRandom::range(int lo, int hi) { return gLooksRandom.range(lo, hi); }
double LooksRandom::range(double lo, double hi) { return gLooksRandom.range(lo, hi); }
Vec3 LooksRandom::insideUnitSphere() { return gLooksRandom.insideUnitSphere(); }

}  // namespace engine
