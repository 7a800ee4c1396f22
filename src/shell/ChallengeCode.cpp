/*
 * Turns a run's level, seed and build into a short typed code and back. Writing joins the three
 * fields with dashes and appends one digit hashed from that text. Reading splits the typed text,
 * checks each part's shape, converts it to numbers, then rebuilds the same text from those numbers
 * to compare the check digit. A code that reads correctly may still not be playable here, so
 * mismatch() is a separate question to ask afterwards.
 */
#include "shell/ChallengeCode.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include "shell/BuildIdentity.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace shell {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";  // Crockford's: no I, L, O, U

// 32-bit FNV-1a: XOR first, then multiply, with the product wrapping modulo 2^32. Both the build
// tag and the check digit depend on it, so any change here makes codes already handed out
// unreadable or foreign.
uint32_t fnv32(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Digits come out lowest first and are inserted at the front: 100 gives 4, then 3, so "34". The
// do-while makes zero come out as "0" rather than as an empty part, which fromCode() would refuse.
std::string base32(uint64_t v) {
    std::string out;
    do {
        out.insert(out.begin(), kDigits[v % 32]);
        v /= 32;
    } while (v);
    return out;
}

/// The value of a base-32 digit as a player may type it; -1 for none.
int digitValue(char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    for (int i = 0; i < 32; ++i)
        if (kDigits[i] == c) return i;
    return -1;
}

// The body must be in its written form, without the last dash: "1-5-3AD1F1C1", not the text as
// typed.
char checkOf(const std::string& body) { return kDigits[fnv32(body) % 32]; }

}  // namespace

uint64_t Challenge::freshSeed() {
    return static_cast<uint64_t>(engine::Random::range(1, std::numeric_limits<int>::max()));
}

std::string Challenge::buildTag() {
    // Eight digits and the terminator; a 32-bit value never needs more, and %08X pads smaller ones
    // with zeros to the length fromCode() demands.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", fnv32(buildId()));
    return hex;
}

std::string Challenge::code() const {
    const std::string body = std::to_string(level) + "-" + base32(seed) + "-" + build;
    return body + "-" + checkOf(body);
}

// Spaces are dropped and letters raised to upper case while splitting, so the later steps see one
// form. Either a challenge comes back, or nothing does and error holds the reason.
std::optional<Challenge> Challenge::fromCode(const std::string& code, std::string& error) {
    std::vector<std::string> parts(1);
    for (char c : code) {
        if (c == '-') parts.emplace_back();
        else if (!std::isspace(static_cast<unsigned char>(c))) parts.back() += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string shape = "'" + code + "' is not a challenge code (they read LEVEL-SEED-BUILD-CHECK, like 1-5-3AD1F1C1-K)";
    // Two level digits keep the level within 0 to 99, and 13 base-32 digits are what the largest
    // 64-bit seed needs. Whether the level exists is left to mismatch().
    if (parts.size() != 4 || parts[0].empty() || parts[0].size() > 2 || parts[1].empty() || parts[1].size() > 13 ||
        parts[2].size() != 8 || parts[3].size() != 1) {
        error = shape;
        return std::nullopt;
    }
    Challenge c;
    int level = 0;
    for (char d : parts[0]) {
        if (!std::isdigit(static_cast<unsigned char>(d))) {
            error = shape;
            return std::nullopt;
        }
        level = level * 10 + (d - '0');
    }
    std::string seedDigits;
    uint64_t seed = 0;
    for (char d : parts[1]) {
        const int v = digitValue(d);
        if (v < 0) {
            error = shape;
            return std::nullopt;
        }
        // Tested before multiplying, because unsigned arithmetic would wrap silently. Thirteen
        // digits carry 65 bits, so the length test alone lets through seeds that do not fit: a
        // first digit above F overflows.
        if (seed > (UINT64_MAX - static_cast<uint64_t>(v)) / 32) {
            error = "'" + code + "' names a seed too large to be one";
            return std::nullopt;
        }
        seed = seed * 32 + static_cast<uint64_t>(v);
        // Keeps the digit in its standard spelling, so a typed O is compared as 0 further down.
        seedDigits += kDigits[v];
    }
    for (char d : parts[2])
        if (!std::isxdigit(static_cast<unsigned char>(d))) {
            error = shape;
            return std::nullopt;
        }
    c.level = level;
    c.seed = static_cast<uint64_t>(seed);
    c.build = parts[2];
    // Built from the parsed values, not the typed text, so "01" as the level checks the same as
    // "1".
    const std::string body = std::to_string(level) + "-" + base32(c.seed) + "-" + c.build;
    // The test for a negative value must come first, as it guards the index into kDigits. The last
    // comparison refuses a seed typed with leading zeros: "05" parses to 5, which is written "5".
    if (digitValue(parts[3][0]) < 0 || kDigits[digitValue(parts[3][0])] != checkOf(body) || seedDigits != base32(c.seed)) {
        error = "'" + code + "' is mistyped: its check letter does not match the rest";
        return std::nullopt;
    }
    return c;
}

std::string Challenge::mismatch() const {
    if (build != buildTag())
        return "the challenge was made on build " + build + " and this is build " + buildTag() +
               ": its traffic would not be the same here";
    if (!engine::Scenes::exists(level)) return "the challenge is a run of level " + std::to_string(level) + ", which this build does not have";
    return {};
}

}  // namespace shell
