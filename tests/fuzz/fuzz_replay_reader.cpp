// One input read as a replay file: the container, its header and, when those read, its
// input frames.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Replay.h"
#include "engine/input/InputTape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (std::optional<app::Replay> replay = app::Replay::decode(bytes, error)) {
        engine::InputTape tape;
        tape.load(replay->input);
        // A header read back must encode to a file that reads again.
        std::string again;
        if (!app::Replay::decode(replay->encode(), again)) __builtin_trap();
    }
    // The input frames on their own, as a damaged replay's checksum would not reach them.
    engine::InputTape tape;
    tape.load(bytes);
    return 0;
}
