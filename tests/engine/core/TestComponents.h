#pragma once
// Small components that record what the engine does to them.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace enginetest {

/// Every callback of every Recorder, in order, as "name:callback".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

class Recorder : public engine::Component {
public:
    std::string label = "r";
    int frames = 0;
    int physicsSteps = 0;
    engine::Ref<engine::SceneObject> buddy;
    engine::Ref<Recorder> buddyRecorder;
    std::vector<int> numbers;

    void describe(engine::Fields& f) override {
        f("label", label);
        f("buddy", buddy);
        f("buddyRecorder", buddyRecorder);
        f("numbers", numbers);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override {
        if (frames++ == 0) note("frame");
    }
    void onLateFrame() override {
        if (frames == 1) note("late");
    }
    void onPhysicsStep() override {
        if (physicsSteps++ == 0) note("physics");
    }
    void onDestroy() override { note("destroy"); }

    void ping() { note("ping"); }
    void pingWith(const engine::MessageArg& arg) { note("ping " + std::to_string(static_cast<int>(arg.number()))); }
    static void messages(engine::MessageTable<Recorder>& t) {
        t.on<&Recorder::ping>("Ping");
        t.onWithArg<&Recorder::pingWith>("PingWith");
    }

    void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

/// Fresh engine per test on the fixture content, with the journal cleared.
inline engine::EngineConfig testConfig() {
    engine::EngineConfig c;
    c.contentDir = HIGHWAY_TEST_CONTENT_DIR;
    return c;
}

inline void registerTestComponents() { engine::registerComponent<Recorder>("Recorder"); }

struct EngineFixture {
    EngineFixture() {
        registerTestComponents();
        journal().clear();
    }
    engine::Engine engine{testConfig()};
};

inline Recorder& addRecorder(engine::SceneObject& o, const std::string& label) {
    // Labels are set before activation callbacks through an inactive parent trick
    // where it matters; here the object is usually inactive when this runs.
    auto* r = o.addComponent<Recorder>();
    r->label = label;
    return *r;
}

}  // namespace enginetest
