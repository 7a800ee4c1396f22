// One input read as a record file into a record that has a field of every kind the field
// codecs read: numbers of each width, text, vectors, rotations, colours, template paths,
// enums by name and by number, lists, nested records and ranged fields.

#include <cstdint>
#include <string_view>

#include "engine/core/SceneBuilder.h"
#include "platform/engine.h"

namespace {

// LLVMFuzzerInitialize builds one headless, silent engine for the process; each input is then
// parsed as a document and read into a fresh EveryKind, whose describe binds each field to the
// codec for its type. Text that does not parse ends the run early, and a LoadError while reading
// is an accepted outcome. Any other exception leaves the entry point uncaught, which libFuzzer
// reports as a crash. The values read are not compared with anything.
enum class Drive { Front, Rear, All };
enum class Slot : uint8_t { None, One, Two };

// Holds a list of its own type, so an input can nest children as deep as it likes and drive
// describe recursively.
struct Key {
    double time = 0;
    float value = 0;
    std::vector<Key> children;
    void describe(engine::Fields& f) {
        f("time", time, engine::atLeast(0));
        f("value", value);
        f("children", children);
    }
};

// A new kind of field needs a member here and a line in describe; without that line the input
// never reaches it.
struct EveryKind : engine::Record {
    bool flag = false;
    int8_t tiny = 0;
    uint16_t small = 0;
    int whole = 0;
    uint32_t mask = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    float single = 0;
    double mass = 1;
    std::string name;
    engine::Vec2 offset;
    engine::Vec3 size;
    engine::Quat rotation;
    engine::Color color;
    engine::TemplateRef car;
    Drive drive = Drive::Front;
    Slot slot = Slot::None;
    std::vector<int> numbers;
    std::vector<std::string> names;
    std::vector<engine::Vec3> points;
    std::vector<Key> keys;
    Key key;
    std::vector<std::vector<double>> grid;

    void describe(engine::Fields& f) override {
        f("flag", flag);
        f("tiny", tiny);
        f("small", small);
        f("whole", whole);
        f("mask", mask);
        f("big", big);
        f("huge", huge);
        f("single", single);
        f("mass", mass, engine::above(0));
        f("name", name);
        f("offset", offset);
        f("size", size, engine::atLeast(0));
        f("rotation", rotation);
        f("color", color);
        f("car", car);
        f("drive", drive);
        f("slot", slot);
        f("numbers", numbers);
        f("names", names);
        f("points", points);
        f("keys", keys);
        f("key", key);
        f("grid", grid);
    }
};

}  // namespace

template <>
struct engine::EnumNames<Drive> {
    // Listed in the order of the enumerators, so "Rear" at index 1 stands for Drive::Rear. Slot
    // has no such table, which makes it the enum read by number.
    static constexpr std::array names{"Front", "Rear", "All"};
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Static, so the engine outlives this call and serves every input.
    static engine::Engine e([] {
        engine::EngineConfig config;
        config.headless = true;
        config.sound = false;
        return config;
    }());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    // The input has no terminating zero, so its length must travel with the pointer.
    auto doc = engine::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-input.json",
                                     error);
    if (!doc) return 0;
    EveryKind record;
    try {
        engine::readRecordData(doc->doc, doc->file, record);
    } catch (const engine::LoadError&) {
    }
    return 0;
}
