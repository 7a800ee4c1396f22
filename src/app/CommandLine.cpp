/*
 * Reads the program's arguments into a CommandLine and refuses values or combinations that make no
 * sense. CLI11 checks single values through the validators while parsing; the rules between
 * options follow as a chain of tests. An empty result means the caller may go on, and a number is
 * the exit code to stop with. The order of the chain matters: batch, report and replay runs return
 * early and skip the later tests, and a challenge code fills in the level and seed before the
 * tests that need a level.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include "shell/ChallengeCode.h"
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace app {
namespace {

/// A run of a million game seconds (eleven and a half days) is already more than anyone
/// means; larger values are typing mistakes, and a NaN or infinity would never end.
constexpr double kMostGameSeconds = 1e6;
constexpr int64_t kMostFrames = 60'000'000;  // a million game seconds at 60 frames a second

/// A finite number of seconds from 0 to kMostGameSeconds. (CLI11's own ranges let NaN through.)
CLI::Validator gameSeconds() {
    // A CLI11 validator returns an empty string to accept the text and a message to refuse it.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The whole text must be consumed: "12s" stops at the s and is refused.
            if (text.empty() || end != text.c_str() + text.size()) return text + " is not a number of seconds";
            // strtod accepts "nan" and "inf", and turns "1e400" into infinity. NaN would also slip
            // through the range test below, since both of its comparisons are false for NaN.
            if (!std::isfinite(value)) return text + " is not a finite number of seconds";
            if (value < 0 || value > kMostGameSeconds)
                return text + " is outside 0 to " + std::to_string(static_cast<int64_t>(kMostGameSeconds)) + " seconds";
            return {};
        },
        "SECONDS in [0, 1000000]");
}

/// A finite share of the screen's resolution from 0.25 to 1.
CLI::Validator renderScale() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size()) return text + " is not a number";
            // The finite test is needed for NaN, which neither comparison would catch.
            if (!std::isfinite(value) || value < 0.25 || value > 1) return text + " is outside 0.25 to 1";
            return {};
        },
        "SCALE in [0.25, 1]");
}

/// A whole number that fits the 64 bits of the random source's seed, written as CLI11 reads
/// it (decimal, or 0x hexadecimal); CLI11 itself wraps "-1" round to the largest seed.
CLI::Validator seed64() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Skips one leading plus sign, so the next character must be a digit. That refuses
            // "-1", " 5" and a lone "+", where the size test also prevents reading past the text.
            const size_t first = !text.empty() && text[0] == '+' ? 1 : 0;  // a minus sign would wrap round
            if (text.size() <= first || !std::isdigit(static_cast<unsigned char>(text[first])))
                return text + " is not a whole number from 0 to 18446744073709551615";
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
            // would make a good seed fail.
            errno = 0;
            // Base 0 picks the base from the prefix: "0x1F" is 31. A leading 0 means octal, so
            // "08" stops at the 8 and is refused below.
            std::strtoull(text.c_str(), &end, 0);
            if (end != text.c_str() + text.size()) return text + " is not a whole number from 0 to 18446744073709551615";
            if (errno == ERANGE) return text + " does not fit in 64 bits";
            return {};
        },
        "UINT64");
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& out) {
    CLI::App app{"Highway: an endless highway driving game"};
    app.add_flag("--headless", out.headless, "Run without a window or audio device, as fast as the CPU allows");
    // The typed zero gives both bounds the same type, which the Range template needs to deduce its
    // argument.
    app.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::Range(int64_t{0}, kMostFrames));
    app.add_option("--seed", out.seed, "Seed of the random source (same seed, same run)")->check(seed64());
    app.add_option("--prefs", out.prefsPath, "Saved-game database to use instead of the user's");
    app.add_option("--log", out.logPath, "Write every log line of the run to this file");
    app.add_option("--scene", out.scene,
                   "Start with this scene: a build index (0, the default, is the splash and the main menu) or a content path");
    app.add_option("--press", out.presses,
                   "Click this on-screen button (object path, e.g. KX_MainMenuHandler/MainMenu/PlayButton) once it is "
                   "shown; repeat for more steps, pressed in turn");
    app.add_option("--screenshot", out.screenshot,
                   "Write the last frame (see --frames, default 1) to this PNG file; draws offscreen without a display");
    app.add_option("--width", out.width, "Width of the window or of offscreen drawing, pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", out.height, "Height of the window or of offscreen drawing, pixels")->check(CLI::Range(16, 8192));
    app.add_flag("--fullscreen", out.fullscreen, "Start in full screen (F11 or Alt+Enter switches)");
    app.add_flag("--crash-test-hooks", out.crashTestHooks,
                 "Let Ctrl+Shift+F12 on the exit question write a test crash and a test non-fatal report");
    app.add_option("--quality", out.quality, "Picture quality level, 0 (Low, fastest) to 5 (best); 1, Medium, by default")
        ->check(CLI::Range(0, 5));
    app.add_option("--render-scale", out.renderScale,
                   "Draw the scene at this fraction of the screen's resolution under the quality level's own, "
                   "0.25 to 1; the interface stays sharp")
        ->check(renderScale());
    app.add_option("--level", out.level, "Start this level directly, with the car chosen in the garage (0: the start screen)")
        ->check(CLI::Range(0, 12));
    app.add_flag("--autopilot", out.autopilot, "Let the autopilot drive the player car");
    app.add_option("--car", out.car, "Choose car N of the garage (1-13) for the level, as the garage saves the choice")
        ->check(CLI::Range(1, 13));
    app.add_option("--seconds", out.seconds, "End a level run after this many game seconds")->check(gameSeconds());
    app.add_option("--summary", out.summary, "Write a level run's figures to this JSON file");
    app.add_option("--at", out.at, "Take a level run's --screenshot at this game second")->check(gameSeconds());
    app.add_option("--record", out.record, "Keep a level run as a replay in this file");
    app.add_option("--record-audio", out.recordAudio,
                   "Mix a headless run's sound as a player would hear it and write it to this WAV file");
    app.add_option("--replay", out.replay,
                   "Play back a replay: its level, seed, car and input, headless or in a window");
    app.add_option("--ghost", out.ghost, "Race the see-through ghost of the run in this replay (of the same level)");
    app.add_option("--challenge", out.challenge,
                   "Drive the level and traffic of a challenge code (from a results panel or a run's log)");
    app.add_flag("--frame-times", out.frameTimes,
                 "Give a headless level run's summary the wall time its frames took (percentiles)");
    app.add_option("--batch", out.batch,
                   "Run the autopilot through these levels headless: all, or a list such as 1,3,12 or 1-4");
    app.add_option("--seeds", out.seeds, "Seeds 1 to N for each level of a --batch")->check(CLI::Range(1, 100000));
    // runBatch needs at least one job to make progress, so 0 is refused here.
    app.add_option("--jobs", out.jobs, "Runs of a --batch at once (default: half the processor's threads)")
        ->check(CLI::Range(1, 256));
    app.add_option("--out", out.out, "Folder of a --batch's summaries, replays, logs and runs.csv");
    app.add_option("--report", out.report, "Write the report (report.html, report.png) of the batch in this folder");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError. CLI11 prints the fitting text and
        // returns 0 for help or an error code for a real mistake.
        return app.exit(e);
    }
    // The count tells an option given with an empty value from one left out; the string is empty
    // in both cases.
    if (app.count("--prefs") > 0 && out.prefsPath.empty()) {
        // An empty path would quietly fall back to the player's own saved game.
        std::cerr << "highway: --prefs needs the path of a saved-game file; leave the option out to use the player's own\n";
        return 2;
    }
    if (!out.batch.empty() && out.out.empty()) {
        std::cerr << "highway: --batch needs --out DIR, the folder for its runs\n";
        return 2;
    }
    // Counts the options as typed, so one that merely repeats its default is refused too.
    if (out.batch.empty() && (app.count("--seeds") + app.count("--jobs") + app.count("--out")) > 0) {
        std::cerr << "highway: --seeds, --jobs and --out belong to a --batch\n";
        return 2;
    }
    // Any level from 0 up counts as given, so even --level 0 is refused here, although it means
    // the start screen elsewhere.
    if (!out.batch.empty() && (out.level >= 0 || !out.replay.empty() || !out.record.empty())) {
        std::cerr << "highway: --batch runs levels of its own: leave out --level, --replay and --record\n";
        return 2;
    }
    if (app.count("--record-audio") > 0 && (out.recordAudio.empty() || !out.headless || !out.batch.empty())) {
        // A window's sound goes to the sound card, which cannot be read back.
        std::cerr << "highway: --record-audio needs the path of a WAV file and a --headless run (not a --batch)\n";
        return 2;
    }
    // Batch and report runs are done with checking here. A rule that should hold for them has to
    // stand above this line.
    if (!out.batch.empty() || !out.report.empty()) return std::nullopt;
    // Must come before the level tests below: a code that sets a level from 1 up lets --record,
    // --ghost or --autopilot pass without --level.
    if (!out.challenge.empty()) {
        // A replay is refused here as well, so the replay branch below is not reached with a
        // challenge.
        if (app.count("--level") + app.count("--seed") + app.count("--replay") > 0) {
            std::cerr << "highway: --challenge names its level and seed: leave out --level, --seed and --replay\n";
            return 2;
        }
        std::string error;
        const std::optional<shell::Challenge> c = shell::Challenge::fromCode(out.challenge, error);
        if (!c) {
            std::cerr << "highway: --challenge: " << error << "\n";
            return 2;
        }
        out.level = c->level;
        out.seed = c->seed;
    }
    // The early return matters: the level comes from the file, so out.level is still unset and the
    // tests below would wrongly ask for --level. Thus --replay with --seconds or --summary is
    // accepted as it stands.
    if (!out.replay.empty()) {
        if (app.count("--level") + app.count("--seed") + app.count("--car") + app.count("--autopilot") +
                app.count("--record") > 0) {
            std::cerr << "highway: --replay takes its level, seed, car and driver from the file: leave out --level, "
                         "--seed, --car, --autopilot and --record\n";
            return 2;
        }
        return std::nullopt;
    }
    // Level 0 is the start screen and a negative level means none was given, so both fail the test
    // for a level run.
    if (out.level < 1 && (!out.record.empty() || !out.ghost.empty())) {
        std::cerr << "highway: --record and --ghost belong to a level run: add --level N (1 to 12)\n";
        return 2;
    }
    // The gameSeconds validator refuses negative values, which leaves them free to mean "not
    // given". So --seconds 0 counts as given and still needs a level.
    if (out.level < 1 && (out.autopilot || out.seconds >= 0 || !out.summary.empty() || out.at >= 0)) {
        std::cerr << "highway: --autopilot, --seconds, --summary and --at belong to a level run: add --level N (1 to 12)\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
