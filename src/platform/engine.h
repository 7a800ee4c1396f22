#pragma once
// The engine as the game sees it: objects, components, time, scenes, events,
// sequences, records, the log and the random source.
//
// One Engine exists per process. Constructing it resets every class-wide field
// and event, so each test can start from the state of a fresh process.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/ref.h"
#include "platform/sequence.h"
#include "platform/time.h"
#include "platform/world.h"

namespace engine {

struct EngineConfig {
    /// No window, no audio device; a fixed frame time.
    bool headless = true;
    /// Frame time of a headless run, in seconds.
    double fixedFrameTime = 1.0 / 60.0;
    uint64_t seed = 1;
    /// Folder with project.json, scenes/, templates/ and resources/.
    std::string contentDir = HIGHWAY_CONTENT_DIR;
    /// Mix sound. Off, audio sources keep their whole state (playing, time, a clip that ends
    /// stops) and nothing is mixed: the cheap choice for headless runs nobody listens to.
    bool sound = true;
    /// Keep the mixed output of a headless run for AudioRecording (its loopback device then
    /// mixes at 44100 Hz and sound is on whatever `sound` says).
    bool recordAudio = false;
    /// Keep up what only a drawn frame shows (lamp glow and flares, the interface's layout and
    /// the widget under the mouse) while nothing is drawn. Off, a run that draws nothing skips
    /// it, and lays the interface out only where something asks where an element is on the
    /// screen: the cheap choice for headless runs nobody watches. Drawn frames keep it up.
    bool undrawnLooks = true;
    /// Largest game time one frame may cover; longer frames are cut (s).
    double maxFrameTime = 1.0 / 3.0;
};

class EngineSystem;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine; asserts that one exists.
    static Engine& get();
    static bool exists();

    const EngineConfig& config() const;

    /// Runs one frame of `realSeconds` (the fixed frame time when negative).
    void runFrame(double realSeconds = -1.0);
    /// Runs frames until `frames` have run or quit() was called.
    void runFrames(int64_t frames);
    /// Asks the main loop to stop after this frame.
    void quit();
    bool quitRequested() const;

    /// Loads scene `buildIndex` now, outside the frame; false (and a log line) on failure.
    bool loadScene(int buildIndex);
    /// Loads a scene file by content path ("scenes/sample") now; for tests and tools.
    bool loadSceneFile(const std::string& path);
    /// Drops every object, as at the start of a process (keeps registered types).
    void clearWorld();

    /// Plugs in a service that takes part in the frame (physics, rendering, audio, input).
    void addSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* system() const {
        for (auto* s : systemList())
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

private:
    const std::vector<EngineSystem*>& systemList() const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
