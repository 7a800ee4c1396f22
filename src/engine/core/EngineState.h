#pragma once
// The engine's private state, shared by the core's source files.
// One instance exists while an Engine lives; reached through state().

#include <cassert>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Services.h"
#include "platform/engine.h"

namespace engine {

/// The engine's friend: the only way into private members of objects and components.
struct EngineAccess {
    static SceneObject* newObject();
    static void deleteObject(SceneObject* o) { delete o; }
    static bool& live(SceneObject& o) { return o.live_; }
    static bool& keepAcrossLoads(SceneObject& o) { return o.keepAcrossLoads_; }
    static bool& activeSelf(SceneObject& o) { return o.activeSelf_; }
    static bool& activeInHierarchy(SceneObject& o) { return o.activeInHierarchy_; }
    static bool& destroyRequested(SceneObject& o) { return o.destroyRequested_; }
    static pool::Vector<SceneObject*>& children(SceneObject& o) { return o.children_; }
    static pool::Vector<Component*>& components(SceneObject& o) { return o.components_; }
    static SceneObject*& parent(SceneObject& o) { return o.parent_; }
    static void setHandle(SceneObject& o, uint32_t index, uint32_t gen) { o.handle_ = index; o.generation_ = gen; }
    static void setHandle(Component& c, uint32_t index, uint32_t gen) { c.handle_ = index; c.generation_ = gen; }
    static void setInstanceId(SceneObject& o, uint64_t id) { o.instanceId_ = id; }
    static SceneObject*& object(Component& c) { return c.object_; }
    static const ComponentType*& type(Component& c) { return c.type_; }
    static bool& enabled(Component& c) { return c.enabled_; }
    static bool& created(Component& c) { return c.created_; }
    static bool& enabledCalled(Component& c) { return c.enabledCalled_; }
    static bool& firstFrameDone(Component& c) { return c.firstFrameDone_; }
    static bool& firstFrameQueued(Component& c) { return c.firstFrameQueued_; }
    static bool& destroyRequested(Component& c) { return c.destroyRequested_; }
    static Transform& transform(SceneObject& o) { return o.transform_; }
    static void markDirty(Transform& t) { t.markDirty(); }
};

struct Invocation {
    Ref<Component> target;
    Component::Method method;
    double due;
    double period;  // < 0: once
    bool cancelled;
};

struct SequenceRecord {
    void* frame = nullptr;  // coroutine handle address; nullptr = free slot
    Ref<Component> owner;
    SceneObject* ownerObject = nullptr;  // for the deactivation sweep; checked through owner
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    int64_t stamp = 0;  // frame or physics-step count when parked
    uint32_t parent = 0;
    SequenceId id = 0;
    bool running = false;
    bool killed = false;
};

struct PendingDestroy {
    Ref<SceneObject> object;
    double due;
};

struct TimeState {
    double timeScale = 1.0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double time = 0;
    double fixedTime = 0;  // game time of the physics steps
    double unscaledTime = 0;
    double sceneStartTime = 0;
    double physicsAccumulator = 0;
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
    double frameDeltaTime = 0;  // deltaTime of the frame, restored after physics steps
};

struct CachedDocument {  // NOLINT(bugprone-exception-escape): json's move constructor only asserts
    nlohmann::json doc;
    std::string file;
};

struct EngineState {
    EngineConfig config;
    Engine* engine = nullptr;
    TimeState time;
    uint64_t nextInstanceId = 1;

    // The world, in creation order. Lists hold nullptr for destroyed entries until compacted.
    std::vector<SceneObject*> objects;
    std::vector<Component*> components;
    std::vector<Component*> frameList, lateList, physicsList;
    std::vector<Component*> firstFrameQueue, firstFrameRunning;
    std::vector<Ref<SceneObject>> destroyQueue, destroyRunning;
    std::vector<Ref<Component>> componentDestroyQueue, componentDestroyRunning;
    std::vector<PendingDestroy> delayedDestroys;
    bool listsDirty = false;
    // Where each live object or component sits in the lists above, by handle index, so that
    // destroying one clears its entries without a search: a teardown stays linear in its size.
    struct ListSlots {
        static constexpr uint32_t kNone = UINT32_MAX;
        uint32_t entry = kNone;  // objects for an object, components for a component
        uint32_t frame = kNone, late = kNone, physics = kNone, firstFrame = kNone;
    };
    std::vector<ListSlots> listSlots;

    // Scheduling.
    std::vector<Invocation> invocations;
    std::vector<SequenceRecord> sequences{1};  // slot 0 unused
    std::vector<uint32_t> freeSequenceSlots;
    std::vector<std::pair<uint32_t, SequenceId>> resumeScratch;
    SequenceId nextSequenceId = 1;

    // Scenes.
    nlohmann::json project;
    std::string projectError;  // why project.json could not be used; every scene load fails with it
    std::vector<std::string> scenePaths;
    std::vector<std::string> layerNames;
    std::vector<std::string> tags;
    int activeScene = -1;
    std::string activeSceneName;
    int pendingScene = -1;
    std::optional<uint64_t> pendingSeed;  // the seed Scenes::load(index, seed) was given
    SceneLoad backgroundLoad;
    bool backgroundActive = false;
    std::optional<uint64_t> backgroundSeed;  // the seed a seeded background load starts its scene from
    std::optional<uint64_t> sceneSeed;       // Scenes::startSeed()
    bool firstSceneLoaded = false;
    Event<int> sceneLoadedEvent;
    Event<int> sceneSwitchingEvent;  // Scenes::switching()
    std::unordered_map<std::string, std::shared_ptr<CachedDocument>> documents;

    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::vector<EngineSystem*> systemPtrs;
    Services services;  // the same systems, by kind
    bool quit = false;
};

EngineState& state();
bool hasState();

const ComponentType* findComponentType(std::string_view name);

// world.cpp
void registerLive(SceneObject& root);
void activateTree(SceneObject& o, bool parentActive);
void destroyNow(SceneObject& o);
void destroyComponentNow(Component& c);
void processDestroyQueue();
void compactLists();
void runFirstFrames();
void stopSequencesOf(SceneObject& o);
void deleteStaged(SceneObject* root);

// scheduler.cpp
void runInvocations();
void resumeSequences(WaitKind kind);
void killSequence(uint32_t slot);
void killAllSequences();

// project / scenes
void loadProjectSettings();
const nlohmann::json& projectSettings();
void switchScenes();
std::shared_ptr<CachedDocument> loadDocument(const std::string& contentPath, std::string& error);
/// Parses the text of a content file named `file` (not cached); nullptr and `error` when it
/// is not valid JSON or not an object.
std::shared_ptr<CachedDocument> parseDocument(std::string_view text, const std::string& file, std::string& error);

}  // namespace engine
