// The executable's options as a script passes them: values that cannot mean a run end the
// process at once with a message naming the option and a non-zero exit code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/HighwayProcess.h"
#include "support/TempPrefs.h"

namespace app {

// The executable is started with --headless and a preferences file in a temporary folder, then
// judged from outside by its exit code and by what it printed or wrote. One table holds values
// that must be refused and another holds accepted ones, many at the edge of what is allowed. The
// last test reads a recorded sound file back byte by byte. runHighway gives -1 for a child that
// did not exit normally, so a refusal has to be neither 0 nor -1.
TEST(CommandLine, RefusesValuesThatCannotMeanARunNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* option;
    };
    const Case cases[] = {
        {{"--level", "1", "--seconds", "nan"}, "--seconds"},
        {{"--level", "1", "--seconds", "inf"}, "--seconds"},
        {{"--level", "1", "--seconds", "-inf"}, "--seconds"},
        {{"--level", "1", "--seconds", "1e400"}, "--seconds"},  // beyond a double: infinity
        {{"--level", "1", "--seconds", "-1"}, "--seconds"},
        {{"--level", "1", "--seconds", "2e6"}, "--seconds"},
        {{"--level", "1", "--seconds", "ten"}, "--seconds"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "nan"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--frames", "100000000"}, "--frames"},
        {{"--level", "1", "--at", "nan"}, "--at"},
        {{"--level", "1", "--at", "-0.5"}, "--at"},
        {{"--level", "1", "--at", "inf"}, "--at"},
        {{"--level", "13"}, "--level"},
        {{"--level", "-1"}, "--level"},
        {{"--level", "nan"}, "--level"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--level", "1", "--car", "0"}, "--car"},
        {{"--level", "1", "--car", "14"}, "--car"},
        {{"--scene", "99"}, "--scene"},
        {{"--frames", "30", "--press", "KX_MainMenuHandler/NoSuchButton"}, "--press"},  // never there to press
        {{"--render-scale", "0.2"}, "--render-scale"},
        {{"--render-scale", "1.5"}, "--render-scale"},
        {{"--render-scale", "nan"}, "--render-scale"},
        {{"--record-audio", ""}, "--record-audio"},
    };
    // The cases share one child.sqlite, so a run starts from whatever earlier ones left there.
    testsupport::TempPrefs prefs;  // a folder of its own for the saved game of the runs that get that far
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", (prefs.folder() / "child.sqlite").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runHighway(args);
        // The label is the last two arguments, so a case must end with the option under test and
        // its value: "--level 1 --seconds nan" is reported as "--seconds nan".
        const std::string line = c.args[c.args.size() - 2] + " " + c.args.back();
        EXPECT_NE(r.exitCode, 0) << line;
        EXPECT_NE(r.exitCode, -1) << line << ": it exits, it does not crash";
        // This also catches an executable that could not be started: the child then exits with
        // 127, which passes both exit code checks, but prints no option name.
        EXPECT_NE(r.output.find(c.option), std::string::npos) << line << " printed:\n" << r.output;
        EXPECT_EQ(r.output.find("run running"), std::string::npos) << line << ": no run starts";
    }
}

// Several cases sit right beside a refused one: seed 18446744073709551615 is 2^64 - 1, one below
// the refused value, car 13 passes where 14 does not, and render scale 0.25 passes where 0.2 does
// not.
TEST(CommandLine, TakesTheLargestValuesItAllowsAndTheWaysOfWritingThemItAlwaysTook) {
    const std::vector<std::string> cases[] = {
        {"--seed", "18446744073709551615", "--frames", "2"},
        {"--seed", "0x10", "--frames", "2"},  // hexadecimal, as CLI11 has always read it
        {"--level", "0", "--frames", "2"},  // the start screen
        {"--scene", "0", "--frames", "2"},
        {"--frames", "450", "--press", "KX_MainMenuHandler/MainMenu/PlayButton"},  // pressed once the splash is gone
        {"--level", "1", "--seconds", "0.25", "--at", "0"},
        {"--level", "1", "--car", "13", "--seconds", "0.25"},  // the last car of the garage
        {"--render-scale", "0.25", "--frames", "2"},
    };
    testsupport::TempPrefs prefs;
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", (prefs.folder() / "child.sqlite").string()};
        args.insert(args.end(), c.begin(), c.end());
        const ProcessResult r = runHighway(args);
        // The label is the first two arguments, so a case needs at least two. The option of
        // interest may come later in the list, as --car does.
        EXPECT_EQ(r.exitCode, 0) << c[0] << " " << c[1] << " printed:\n" << r.output;
    }
}

TEST(CommandLine, RecordAudioWritesWhatTheRunSoundedLike) {
    testsupport::TempPrefs prefs;
    const std::string wav = (prefs.folder() / "run.wav").string();
    const ProcessResult r = runHighway({"--headless", "--prefs", (prefs.folder() / "child.sqlite").string(), "--level", "1",
                                        "--seconds", "3", "--record-audio", wav});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes is the plain WAV header. This has to be an ASSERT, because the size is unsigned and
    // subtracting 44 from a shorter file would wrap to a huge length.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF chunk's size, which varies with the length of the recording and
    // is passed over here.
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // One second is 44100 frames of 4 bytes, 176400 bytes, so 3 s need 529200 bytes after the
    // header.
    const double seconds = double(bytes.size() - 44) / (44100 * 4);  // stereo, 16 bits
    EXPECT_GE(seconds, 3.0) << "the whole run, its loading included";
    EXPECT_LT(seconds, 5.0);
    // Something was heard: not a file of silence.
    bool heard = false;
    // Samples are little-endian, low byte first. The uint8_t casts stop a negative low byte from
    // spreading its sign over the high one. Bytes 2D 01 make 301 and count as heard, while D4 FE
    // make -300 and do not. The step of 2 visits both channels, and i + 1 keeps an odd last byte
    // from being read as half a sample.
    for (size_t i = 44; i + 1 < bytes.size() && !heard; i += 2)
        heard = std::abs(static_cast<int16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8))) > 300;
    EXPECT_TRUE(heard);
}

}  // namespace app
