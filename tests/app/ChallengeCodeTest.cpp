// Challenge codes: what a player copies from one game and types into another.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ChallengeCode.h"
#include "app/HighwayProcess.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

// Challenge codes are checked from two sides: in this process, by writing Challenge values as text
// and parsing them back, and through the built game, whose printed code starts a second run. A
// refused code comes back as an empty optional with an error text, and the tests look for pieces
// of that text, so rewording a message breaks them. The last test starts child processes with
// runHighway and compares the summary files that two of them write.
TEST(ChallengeCode, ReadsBackWhatItWritesAsAPlayerMayTypeIt) {
    // The seeds reach both ends of the 64-bit range, and the builds include ones other than this
    // executable's: fromCode has to hand the build back as written, not refuse it.
    const Challenge cases[] = {
        {1, 0, "3AD1F1C1"},
        {12, 5, Challenge::buildTag()},
        {7, 1234567, "00000000"},
        {3, UINT64_MAX, "FFFFFFFF"},
    };
    for (const Challenge& c : cases) {
        const std::string code = c.code();
        std::string lower = code;
        // std::tolower is undefined for a negative char, hence the inner cast to unsigned char.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& typed : {code, lower, " " + code + " "}) {
            std::string error;
            const std::optional<Challenge> back = Challenge::fromCode(typed, error);
            ASSERT_TRUE(back) << typed << ": " << error;
            EXPECT_EQ(back->level, c.level) << typed;
            EXPECT_EQ(back->seed, c.seed) << typed;
            EXPECT_EQ(back->build, c.build) << typed;
        }
    }
    EXPECT_LE((Challenge{12, 1u << 20, "3AD1F1C1"}.code().size()), 20u) << "short enough to type";
}

TEST(ChallengeCode, AMistypedOrForeignCodeSaysWhatIsWrong) {
    const std::string good = Challenge{4, 77, "3AD1F1C1"}.code();
    std::string swapped = good;
    // The code starts with "4-", so index 2 is the first seed digit. Choosing between '2' and '3'
    // guarantees a digit other than the one already there.
    swapped[2] = swapped[2] == '2' ? '3' : '2';  // one seed digit mistyped
    struct Case {
        std::string code;
        const char* message;
    } cases[] = {
        {"", "is not a challenge code"},
        {"hello", "is not a challenge code"},
        {"4-2D-3AD1F1C1", "is not a challenge code"},
        {"4-2D-3AD1F1-X", "is not a challenge code"},
        {"4-2U-3AD1F1C1-X", "is not a challenge code"},  // U is no digit of ours
        {swapped, "is mistyped"},
        {"4-ZZZZZZZZZZZZZ-3AD1F1C1-X", "seed too large"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Challenge::fromCode(c.code, error)) << c.code;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << ": " << error;
    }
    EXPECT_NE((Challenge{1, 1, "00000000"}.mismatch().find("made on build 00000000 and this is build")), std::string::npos);
}

TEST(ChallengeCode, ARunsCodeDrivesTheSameTrafficAndAnotherBuildsIsRefused) {
    testsupport::TempPrefs prefs;
    const auto dir = prefs.folder();
    const ProcessResult first = runHighway({"--headless", "--level", "12", "--autopilot", "--seconds", "6", "--seed", "31",
                                            "--prefs", (dir / "a.sqlite").string(), "--summary", (dir / "a.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string marker = "Challenge code of this run: ";
    const size_t at = first.output.find(marker);
    ASSERT_NE(at, std::string::npos) << first.output;
    // The count is the newline's position minus the start of the code. With no newline after it,
    // find gives npos and substr stops at the end of the output.
    const std::string code = first.output.substr(at + marker.size(), first.output.find('\n', at) - at - marker.size());
    EXPECT_EQ(code, (Challenge{12, 31, Challenge::buildTag()}.code()));
    // Level and seed now come from the code alone. Autopilot and length are not part of a
    // Challenge, so they are repeated, and a separate preferences file keeps the first run's saved
    // game out of this one.
    const ProcessResult second = runHighway({"--headless", "--challenge", code, "--autopilot", "--seconds", "6", "--prefs",
                                             (dir / "b.sqlite").string(), "--summary", (dir / "b.json").string()});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    std::ifstream a(dir / "a.json"), b(dir / "b.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

    // The first code is well formed but of another build, the second is valid here and clashes
    // with the extra --seed, and the third does not parse. All three must end with exit code 2.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--challenge", Challenge{12, 31, "00000000"}.code()}, "made on build 00000000"},
        {{"--challenge", code, "--seed", "4"}, "--challenge names its level and seed"},
        {{"--challenge", "12-Z-00"}, "is not a challenge code"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", (dir / "c.sqlite").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runHighway(args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace app
