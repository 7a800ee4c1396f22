// One input stored as the text of a colour key and read back through the preference codec,
// as a damaged or foreign saved game would hand it over. Whatever it decodes to, storing
// that colour and reading it again must give the same bits.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/prefs.h"
#include "shell/PreferenceCodec.h"

namespace {

bool sameBits(const engine::Color& a, const engine::Color& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = engine::Prefs::open("");  // in memory: nothing touches a disk
    (void)opened;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Prefs::setString("fuzzColour", text);
    const engine::Color fallback{0.25f, 0.5f, 0.75f, 1.0f};
    const engine::Color read = shell::PreferenceCodec::getColor("fuzzColour", fallback);
    shell::PreferenceCodec::setColor("fuzzColour", read);
    const engine::Color again = shell::PreferenceCodec::getColor("fuzzColour", fallback);
    if (!sameBits(read, again)) __builtin_trap();

    engine::Prefs::setString("fuzzFlag", text);
    (void)shell::PreferenceCodec::getBool("fuzzFlag");
    return 0;
}
