#include "shell/PreferenceCodec.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

namespace shell {
namespace {

// Element kinds of a stored list; colours only ever use floats.
constexpr uint8_t kFloatList = 0;
constexpr size_t kFloatBytes = 4;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= uint32_t(bytes[i + 2]);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with padding. Whitespace is skipped, as text edited by hand often carries
// a line break; anything else outside the alphabet makes the whole text invalid.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!clean.empty() && clean.back() == '=') padding = clean[clean.size() - 2] == '=' ? 2 : 1;

    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        bool last = i + 4 == clean.size();
        uint32_t chunk = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = clean[i + j];
            int v = base64Value(c);
            if (v < 0) {
                if (!(c == '=' && last && j >= 4 - padding)) return std::nullopt;
                v = 0;
            }
            chunk = chunk << 6 | uint32_t(v);
        }
        size_t keep = last ? 3 - padding : 3;
        for (size_t j = 0; j < keep; ++j) out.push_back(uint8_t(chunk >> (16 - 8 * j)));
    }
    return out;
}

// Shifting the integer image writes the low byte first whatever the host's byte order.
void appendFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(bits >> shift));
}

float readFloat(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = bits << 8 | bytes[i];
    return std::bit_cast<float>(bits);
}

// The floats of a stored list, or an empty list (with its log line) when the block is damaged.
std::vector<float> readFloatList(std::string_view key, std::string_view text) {
    std::optional<std::vector<uint8_t>> bytes = decodeBase64(text);
    // An empty block has no tag byte, so it cannot be whole floats after one either.
    if (!bytes || bytes->empty() || (bytes->size() - 1) % kFloatBytes != 0) {
        engine::log("Corrupt preference file for " + std::string(key));
        return {};
    }
    if ((*bytes)[0] != kFloatList) {
        engine::log(std::string(key) + " is not a " + "Float" + " array");
        return {};
    }
    std::vector<float> floats;
    for (size_t at = 1; at < bytes->size(); at += kFloatBytes) floats.push_back(readFloat(&(*bytes)[at]));
    return floats;
}

}  // namespace

void PreferenceCodec::setColor(std::string_view key, engine::Color value) {
    std::vector<uint8_t> block{kFloatList};
    for (float channel : {value.r, value.g, value.b, value.a}) appendFloat(block, channel);
    engine::Prefs::setString(key, encodeBase64(block));
}

engine::Color PreferenceCodec::getColor(std::string_view key, engine::Color defaultValue) {
    if (!engine::Prefs::hasKey(key)) return defaultValue;
    std::vector<float> floats = readFloatList(key, engine::Prefs::getString(key));
    if (floats.size() < 4) return engine::Color::clear();
    return {floats[0], floats[1], floats[2], floats[3]};
}

void PreferenceCodec::setBool(std::string_view key, bool value) {
    engine::Prefs::setInt(key, value ? 1 : 0);
}

bool PreferenceCodec::getBool(std::string_view key) { return engine::Prefs::getInt(key) == 1; }

}  // namespace shell
