// One input, read as a scene file and as a template file, built through the scene loader
// and then copied the way instantiate copies a live object. Faults must end in a LoadError
// with nothing left behind; anything else (a crash, another exception, a leak) is a find.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/ComponentRegistry.h"
#include "engine/core/SceneBuilder.h"
#include "platform/engine.h"

namespace {

constexpr const char* kScene = "scenes/fuzz-input";
constexpr const char* kTemplate = "templates/fuzz-input";

engine::Engine* theEngine() {
    static engine::Engine* e = [] {
        app::registerGameComponents();
        app::registerSampleComponents();
        app::registerDemoComponents();
        engine::EngineConfig config;
        config.headless = true;
        config.sound = false;
        return new engine::Engine(config);  // lives as long as the process
    }();
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    theEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    theEngine();
    std::string error;
    auto doc = engine::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-input.json",
                                     error);
    if (!doc) return 0;
    auto& documents = engine::state().documents;
    documents[kScene] = doc;
    documents[kTemplate] = doc;
    try {
        engine::SceneBuilder builder;
        builder.buildScene(kScene);
    } catch (const engine::LoadError&) {
    }
    try {
        engine::SceneBuilder builder;
        engine::SceneObject* root = builder.buildTemplate(kTemplate);
        nlohmann::json tree = engine::writeObjectTree(*root);
        engine::SceneBuilder copy;
        copy.buildFromData(tree, "copy of fuzz-input");
    } catch (const engine::LoadError&) {
    }
    documents.erase(kScene);
    documents.erase(kTemplate);
    return 0;
}
