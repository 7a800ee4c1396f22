/*
 * Pins down how colours and flags are written to preferences and read back. For colours the tests
 * check the exact text written, the bits that return and the answer to damaged text. A missing
 * colour gives the caller's default, while one that is present but unusable gives all zeros. Each
 * test creates its own TempPrefs first, because the codec and the tests meet in the static Prefs
 * store.
 */
#include "shell/PreferenceCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace shell {
using engine::Color;
using engine::Prefs;
using testsupport::TempPrefs;

namespace {

// Bit patterns, so that NaN, -0 and denormals are compared exactly.
std::vector<uint32_t> bitsOf(Color c) {
    // Compared as floats, NaN would differ from itself and -0 would equal 0.
    return {std::bit_cast<uint32_t>(c.r), std::bit_cast<uint32_t>(c.g), std::bit_cast<uint32_t>(c.b),
            std::bit_cast<uint32_t>(c.a)};
}

// The expected log lines are built from this key, because the messages name the key they concern.
const std::string kKey = "Playercar3(Clone)BodyColor";

}  // namespace

// Compares literal text, because a round trip would still pass if writer and reader changed their
// byte order or tag together, and colours already saved would then read differently.
TEST(PreferenceCodec, ColourIsStoredAsBase64OfTagAndLittleEndianFloats) {
    TempPrefs prefs;
    struct Case {
        Color colour;
        const char* text;
    } cases[] = {
        // 00 | 00 00 80 3f | 00 00 00 3f | 00 00 80 3e | 00 00 80 3f
        {{1.0f, 0.5f, 0.25f, 1.0f}, "AAAAgD8AAAA/AACAPgAAgD8="},
        {{0.2f, 0.4f, 0.6f, 0.8f}, "AM3MTD7NzMw+mpkZP83MTD8="},
    };
    for (const auto& c : cases) {
        PreferenceCodec::setColor(kKey, c.colour);
        EXPECT_EQ(Prefs::getString(kKey), c.text);
    }
}

TEST(PreferenceCodec, ColourRoundTripsBitForBit) {
    TempPrefs prefs;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Negative values, values above 1, infinities and NaN are included because none may be clamped
    // or normalised on the way.
    const Color colours[] = {
        {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.1f, 0.7f, 0.33f, 0.5f},
        {-0.0f, -2.5f, 300.0f, tiny}, {inf, -inf, nan, 1e-30f},
    };
    for (const Color& c : colours) {
        PreferenceCodec::setColor(kKey, c);
        // Reopening between write and read means the bits must survive in the store itself.
        prefs.reopen();
        EXPECT_EQ(bitsOf(PreferenceCodec::getColor(kKey, Color::white())), bitsOf(c));
    }
}

TEST(PreferenceCodec, StoredColourTextIsDecodedByTheRules) {
    TempPrefs prefs;
    // Differs from zero, so a returned default can be told from the all-zero answer. The key
    // exists in each case, so this colour must not come back.
    const Color fallback{0.1f, 0.2f, 0.3f, 0.4f};
    const Color zero{0, 0, 0, 0};
    const std::string corrupt = "Corrupt preference file for " + kKey;
    const std::string wrongKind = kKey + " is not a Float array";
    // The text must decode, its length must be one tag byte plus whole four-byte floats, and then
    // the tag must fit. So 17 bytes hold four floats, 13 hold three and give zero silently, and 16
    // cannot be split that way and are corrupt. When tag and length are both wrong, only the
    // length is logged.
    struct Case {
        const char* name;
        std::string text;
        Color expected;
        std::string line;  // the one log line expected, or empty for none
    } cases[] = {
        {"four floats", "AAAAgD8AAIA/AACAPwAAgD8=", {1, 1, 1, 1}, ""},
        {"five floats use the first four", "AAAAAD8AAIA+AACAPwAAQD8AABBB", {0.5f, 0.25f, 1, 0.75f}, ""},
        {"three floats", "AAAAgD8AAIA/AACAPw==", zero, ""},
        {"one float", "AAAAgD8=", zero, ""},
        {"tag byte alone", "AA==", zero, ""},
        {"16 bytes", "AAAAgD8AAIA/AACAPwAAgA==", zero, corrupt},
        {"tag 1", "AQAAgD8AAIA/AACAPwAAgD8=", zero, wrongKind},
        {"tag 1 and a broken length reports the length", "AQAAgD8AAIA/AACAPwAAgA==", zero, corrupt},
        {"empty text", "", zero, corrupt},
        {"not Base64", "not base64 at all!", zero, corrupt},
        {"length not a multiple of four", "AAAAgD8AAIA/AACAPwAAgD8", zero, corrupt},
        {"padding in the middle", "AA==AAAAgD8AAIA/AACAPwAAgD8=", zero, corrupt},
        {"line break is skipped", "AAAAgD8AAIA/\nAACAPwAAgD8=", {1, 1, 1, 1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setString(kKey, c.text);
        // A new capture for each case keeps one case's lines out of the next.
        engine::LogCapture log;
        EXPECT_EQ(PreferenceCodec::getColor(kKey, fallback), c.expected);
        // The whole list is compared, so an empty line field demands silence and a second message
        // fails too.
        std::vector<std::string> expectedLines;
        if (!c.line.empty()) expectedLines.push_back(c.line);
        EXPECT_EQ(log.lines(), expectedLines);
    }
}

TEST(PreferenceCodec, MissingColourGivesTheDefaultAndANumberIsCorrupt) {
    TempPrefs prefs;
    engine::LogCapture log;
    const Color fallback{0.9f, 0.1f, 0.2f, 1.0f};
    EXPECT_EQ(PreferenceCodec::getColor("Playercar9(Clone)BodyColor", fallback), fallback);
    EXPECT_TRUE(log.lines().empty());

    // An integer under a colour key counts as present, so the result is zero and a log line, not
    // the default.
    Prefs::setInt(kKey, 5);
    EXPECT_EQ(PreferenceCodec::getColor(kKey, fallback), Color(0, 0, 0, 0));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Corrupt preference file for " + kKey});
}

TEST(PreferenceCodec, FlagsAreOneOrZeroAndOnlyOneReadsAsTrue) {
    TempPrefs prefs;
    PreferenceCodec::setBool("Playercar1(Clone)Siren", true);
    PreferenceCodec::setBool("Playercar1(Clone)NOS", false);
    // With -1 standing for a missing key, false has to be written as 0 and not merely left out.
    EXPECT_EQ(Prefs::getInt("Playercar1(Clone)Siren", -1), 1);
    EXPECT_EQ(Prefs::getInt("Playercar1(Clone)NOS", -1), 0);

    // Reading is stricter than the C++ rule that nonzero is true: 2 and -1 both give false.
    struct Case {
        int stored;
        bool expected;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        Prefs::setInt("flag", c.stored);
        EXPECT_EQ(PreferenceCodec::getBool("flag"), c.expected) << c.stored;
    }
    EXPECT_FALSE(PreferenceCodec::getBool("never written"));
    // Text is not converted, so the string "1" does not count as the integer 1.
    Prefs::setString("text flag", "1");
    EXPECT_FALSE(PreferenceCodec::getBool("text flag"));
}

}  // namespace shell
