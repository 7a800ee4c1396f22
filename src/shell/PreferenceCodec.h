#pragma once
// Colours and flags on top of the saved game's integers and strings.
//
// A colour is stored as the Base64 text of a 17-byte block: a tag byte (0 = list of floats)
// followed by red, green, blue and alpha as 32-bit IEEE floats, least significant byte first
// on every device, so a saved game moves between devices unchanged.

#include <string_view>

#include "platform/math.h"

namespace shell {
class PreferenceCodec {
public:
    /// Stores the colour under `key` (one committed write).
    static void setColor(std::string_view key, engine::Color value);
    /// The colour under `key`, or `defaultValue` when the key is missing. A stored block of
    /// fewer than four floats reads as (0, 0, 0, 0); a damaged one logs a line and reads the same.
    static engine::Color getColor(std::string_view key, engine::Color defaultValue);
    /// Stores 1 for true and 0 for false.
    static void setBool(std::string_view key, bool value);
    /// True only when the stored integer is exactly 1; a missing key reads as false.
    static bool getBool(std::string_view key);
};

}  // namespace shell
