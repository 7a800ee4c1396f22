// Batches of autopilot runs and their report, through the executable as a player or a
// level designer runs them.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Batch.h"
#include "app/ComponentRegistry.h"
#include "app/HighwayProcess.h"
#include "app/Replay.h"
#include "app/RunReport.h"
#include "app/RunSummary.h"
#include "platform/engine.h"
#include "platform/process.h"
#include "support/TempPrefs.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives no lines instead of an error, which lets a test poll for
// runs.csv before the batch has made it.
std::vector<std::string> lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Counts the commas outside quotes, plus one. A doubled quote inside a quoted field flips the
// state twice and so changes nothing: 1,"a, ""b""",2 has 3 fields. An empty line counts as one
// field.
size_t fieldCount(const std::string& line) {
    size_t n = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) ++n;
    }
    return n;
}

/// Pixels of a clear colour (a bar, a line) inside each chart's plot area of a picture of
/// the report laid out from `top` down; axes, grid and text are grey or black.
std::vector<int> colouredPixelsPerChart(const fs::path& png, int top) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the steps of 4 below
    // fit; `channels` only receives the file's own number.
    unsigned char* rgba = stbi_load(png.string().c_str(), &w, &h, &channels, 4);
    std::vector<int> counts;
    // A picture that does not decode gives an empty list, which the callers tell by its size from
    // charts with nothing drawn.
    if (!rgba) return counts;
    using L = ReportLayout;
    for (int chart = 0; chart < L::kChartCount; ++chart) {
        // Charts fill the grid row by row: the remainder gives the column and the quotient the
        // row. With two columns, chart 3 would be in the second column of the second row.
        const int x0 = (chart % L::kColumns) * L::kChartWidth + L::kPlotLeft;
        const int y0 = top + (chart / L::kColumns) * L::kChartHeight + L::kPlotTop;
        // x0 already has the left margin in it, so that is taken off again to measure the right
        // edge from the chart's own corner; y1 does the same downwards.
        const int x1 = x0 - L::kPlotLeft + L::kChartWidth - L::kPlotRight;
        const int y1 = y0 - L::kPlotTop + L::kChartHeight - L::kPlotBottom;
        int count = 0;
        // Cut to the picture's size, so a picture smaller than the layout is not read past its
        // end; a chart outside it counts 0.
        for (int y = y0; y < std::min(y1, h); ++y)
            for (int x = x0; x < std::min(x1, w); ++x) {
                const unsigned char* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
                // The gap between the strongest and the weakest channel tells colour from grey:
                // any pure grey gives 0, while 200, 100, 50 gives 150 and counts.
                if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60) ++count;
            }
        counts.push_back(count);
    }
    // The pixels belong to stb_image's allocation and are given back through its own call.
    stbi_image_free(rgba);
    return counts;
}

TEST(Batch, LevelListsNameTheBuildsLevelsOrSayWhatIsWrong) {
    registerGameComponents();
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    std::string error;
    const std::optional<std::vector<int>> all = parseBatchLevels("all", error);
    ASSERT_TRUE(all) << error;
    // Compares both ways: a built level missing from the list fails, and so does a listed level
    // that was not built.
    for (int level = 1; level <= 12; ++level)
        EXPECT_EQ(std::find(all->begin(), all->end(), level) != all->end(), engine::Scenes::exists(level)) << level;
    // The list comes back sorted and without repeats, so a level named twice, or by a range and a
    // number, is run once.
    EXPECT_EQ(parseBatchLevels("12,1,1", error), (std::vector<int>{1, 12}));
    EXPECT_EQ(parseBatchLevels("1-1,12", error), (std::vector<int>{1, 12}));
    // Counting down leaves the lowest missing level here, which is the one the error for 1-12 must
    // name; 0 means that all twelve are built.
    int unbuilt = 0;
    for (int level = 12; level >= 1; --level)
        if (!engine::Scenes::exists(level)) unbuilt = level;
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"0", "this build has no level 0"},
        {"13", "this build has no level 13"},
        {"one", "'one' is not a level or a range"},
        {"12-1", "'12-1' is not a level or a range"},
        {"1-", "'1-' is not a level or a range"},
        {"", "names no level"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parseBatchLevels(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
    if (unbuilt) {
        EXPECT_FALSE(parseBatchLevels("1-12", error));
        EXPECT_NE(error.find("no level " + std::to_string(unbuilt)), std::string::npos) << error;
    }
}

TEST(Batch, RunsEveryLevelAndSeedIntoOneCsvRowEachWithSummariesAndReplays) {
    testsupport::TempPrefs prefs;
    const fs::path out = prefs.folder() / "batch";
    // Two levels with two seeds make four runs. The levels are given backwards and three jobs may
    // finish in any order, yet the rows must come sorted by level and then seed.
    const ProcessResult r = runHighway({"--batch", "12,1", "--seeds", "2", "--jobs", "3", "--seconds", "4", "--out", out.string(),
                                        "--report", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("4/4 runs"), std::string::npos) << "the progress bar counts to the end:\n" << r.output;
    EXPECT_NE(r.output.find("runs/s"), std::string::npos) << r.output;
    const std::vector<std::string> csv = lines(out / "runs.csv");
    ASSERT_EQ(csv.size(), 5u) << "a header and one row per run";
    // lines() strips the line end that the header text carries, so it is put back for the
    // comparison.
    EXPECT_EQ(csv[0] + "\n", batchCsvHeader());
    const char* order[] = {"1,1,", "1,2,", "12,1,", "12,2,"};
    for (size_t i = 1; i < csv.size(); ++i) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The closing comma keeps seed 1 from matching seed 10.
        EXPECT_EQ(csv[i].rfind(order[i - 1], 0), 0u) << csv[i];
        EXPECT_EQ(fieldCount(csv[i]), fieldCount(csv[0])) << csv[i];
    }
    for (const char* name : {"level-1-seed-2", "level-12-seed-1"}) {
        std::ifstream in(out / "summaries" / (std::string(name) + ".json"));
        std::string error;
        const std::optional<RunSummary> s =
            RunSummary::fromJson({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, error);
        ASSERT_TRUE(s) << name << ": " << error;
        EXPECT_NEAR(s->gameSeconds, 4, 0.05) << name;
        EXPECT_TRUE(s->frameTiming) << name << ": batch runs measure their frames";
        EXPECT_TRUE(Replay::read((out / "replays" / (std::string(name) + ".hwr")).string(), error)) << error;
    }
    EXPECT_FALSE(fs::exists(out / "prefs")) << "the runs' own saved games go when the batch ends";
    EXPECT_GT(fs::file_size(out / "report.html"), 1000u) << "the report follows the batch";
    // The size shows only that report.png decodes; how much is drawn in the charts is checked on
    // the made-up batch below.
    EXPECT_EQ(colouredPixelsPerChart(out / "report.png", ReportLayout::kTitleHeight).size(),
              static_cast<size_t>(ReportLayout::kChartCount));
}

TEST(Batch, AnInterruptedBatchKeepsEveryRunThatFinished) {
    testsupport::TempPrefs prefs;
    const fs::path out = prefs.folder() / "batch";
    engine::ChildProcess batch;
    // Level 12 never ends by itself: each run takes its whole 150 game seconds.
    ASSERT_TRUE(batch.start(HIGHWAY_EXECUTABLE,
                            {"--batch", "12", "--seeds", "12", "--jobs", "2", "--seconds", "150", "--out", out.string()},
                            (prefs.folder() / "batch.out").string()));
    // A limit for a batch that never gets that far: the test then fails on its checks instead of
    // hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Three lines are the header and two finished runs. Stopping there leaves most of the twelve
    // runs undone, so the interruption falls in the middle of the work.
    while (lines(out / "runs.csv").size() < 3 && !batch.finished() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    batch.stop();  // as Ctrl-C or a shutdown does
    // The output is read only after the process has ended, when nothing more can be added to it.
    batch.wait();
    std::ifstream said(prefs.folder() / "batch.out");
    const std::string output{std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>()};
    // 130 is 128 plus 2, the number of SIGINT, which is how shells report a program ended by
    // Ctrl-C.
    EXPECT_EQ(batch.exitCode(), 130) << output;
    EXPECT_NE(output.find("batch interrupted"), std::string::npos) << output;
    const std::vector<std::string> csv = lines(out / "runs.csv");
    ASSERT_GE(csv.size(), 3u) << output;
    // The header and all twelve runs would be 13 lines.
    EXPECT_LT(csv.size(), 13u) << "the batch stopped before its end";
    for (size_t i = 1; i < csv.size(); ++i) {
        EXPECT_EQ(fieldCount(csv[i]), fieldCount(csv[0])) << csv[i];
        // Level 12 has no finish, so a run that used up its time is still "running"; that is the
        // result of a complete row here.
        EXPECT_NE(csv[i].find(",running,"), std::string::npos) << "only whole runs are rows: " << csv[i];
        // The row starts with "12,", so the seed begins at index 3 and ends before the next comma:
        // in "12,10,running" that comma is at 5, which gives the two characters "10".
        const std::string seed = csv[i].substr(3, csv[i].find(',', 3) - 3);
        EXPECT_TRUE(fs::exists(out / "summaries" / ("level-12-seed-" + seed + ".json"))) << csv[i];
    }
    // A file still under its temporary name would be one whose writing was cut off.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(out))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

/// The folder of a small batch made up for the report tests: two levels, three runs each
/// (one won, one lost, one still running), with replays whose car speeds up and slows down.
const fs::path& reportBatch() {
    // Built once, on the first call, shared by the tests that read it and removed when the process
    // exits. The process number in the name keeps test processes running side by side out of each
    // other's folders.
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("highway-report-" + std::to_string(getpid()));
        Folder() {
            fs::remove_all(path);
            fs::create_directories(path / "replays");
            std::string csv = batchCsvHeader();
            // Looked up by seed - 1: seed 1 wins, seed 2 loses and seed 3 is still on the road, on
            // both levels.
            const char* results[] = {"won", "lost", "running"};
            for (int level : {1, 12})
                for (int seed = 1; seed <= 3; ++seed) {
                    RunSummary s;
                    s.level = level;
                    s.seed = static_cast<uint64_t>(seed);
                    s.result = results[seed - 1];
                    s.gameSeconds = 60.0 * seed;
                    s.distance = 1.5 * seed;
                    s.nearMisses = 4 * seed + level;
                    s.score = 1000.0 * seed;
                    // The 500 matches the Currency of the replay's saved game below, which leaves
                    // 300 x seed x level as the gain: 300 for level 1 with seed 1, 10800 for level
                    // 12 with seed 3.
                    s.currency = 500 + 300 * seed * level;
                    s.frameTiming = RunSummary::FrameTiming{0.05 * seed, 0.08 * seed, 0.2 * seed, 0, 0};
                    Replay r;
                    r.level = level;
                    r.seed = s.seed;
                    r.savedGame = {{"Currency", 500, {}, false}};
                    double z = 0;
                    for (int i = 0; i <= 600; ++i) {
                        // The speed swings 15 m/s around 20 + level, so on level 1 between 5 and
                        // 35 plus 1. It stays above zero and the car only moves forward. The 600
                        // steps reach 15 radians, a little over two swings.
                        z += (20 + 15 * std::sin(i / 40.0) + level) * Replay::kPoseInterval;  // m/s
                        r.poses.push_back({0, 0, static_cast<float>(z), 0, 0, 0, 1});
                    }
                    const std::string name = "replays/level-" + std::to_string(level) + "-seed-" + std::to_string(seed) + ".hwr";
                    // write() returns the error text, so an empty string means success.
                    EXPECT_EQ(r.write((path / name).string()), "");
                    csv += batchCsvRow(s, "", name);
                }
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before the report's process opens it.
            std::ofstream(path / "runs.csv") << csv;
            const ProcessResult r = runHighway({"--report", path.string()});
            // EXPECT and not ASSERT, because a fatal assertion returns from its function and
            // GoogleTest does not allow it in a constructor.
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
        ~Folder() {
            // With an error code the removal reports a failure there instead of throwing out of
            // the destructor.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

TEST(RunReport, ThePictureDrawsEveryChart) {
    const fs::path dir = reportBatch();
    const std::vector<int> counts = colouredPixelsPerChart(dir / "report.png", ReportLayout::kTitleHeight);
    ASSERT_EQ(counts.size(), static_cast<size_t>(ReportLayout::kChartCount)) << "report.png decodes";
    // Grey axes, grid and text add nothing to the count, so a chart with only its frame drawn
    // fails.
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_GT(counts[i], 300) << "chart " << i << " has bars or lines";
}

TEST(RunReport, ThePageOpensInHeadlessChromiumWithEveryChartDrawn) {
    if (std::system("command -v chromium > /dev/null 2>&1") != 0) {
        // CI installs it (scripts/install-deps); a developer's machine may not have it yet.
        if (std::getenv("CI")) FAIL() << "chromium is missing; scripts/install-deps installs it";
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    const fs::path dir = reportBatch();
    const fs::path shot = dir / "chromium.png";
    // The single quotes keep paths with spaces whole. The page is measured with the same layout as
    // report.png, so the scrollbars are hidden to keep them out of the picture.
    const std::string command = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,1200 "
                                "--screenshot='" + shot.string() + "' 'file://" + (dir / "report.html").string() +
                                "' > '" + (dir / "chromium.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<int> counts = colouredPixelsPerChart(shot, ReportLayout::kTitleHeight);
    ASSERT_EQ(counts.size(), static_cast<size_t>(ReportLayout::kChartCount)) << "chromium wrote " << shot;
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_GT(counts[i], 300) << "chart " << i << " has bars or lines";
    std::ifstream page(dir / "report.html");
    const std::string html{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    EXPECT_EQ(html.find("src="), std::string::npos) << "the page needs no other file";
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg")) << "nor the network";
}

TEST(RunReport, ABatchFolderItCannotReadIsNamedWithTheFault) {
    testsupport::TempPrefs prefs;
    const fs::path dir = prefs.folder();
    const std::string header = batchCsvHeader();
    struct Case {
        const char* what;
        std::string csv;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no batch", "", 1, "cannot open"},
        {"a reason with commas and quotes", header + "1,1,lost,\"crashed, \"\"hard\"\"\",10,600,5,0.2,1,1,0,0,3,100,,,,,\n", 0,
         "report written"},
        {"a row cut short", header + "1,1,won,,10\n", 1, "runs.csv line 2 has 5 fields"},
        {"a time that is not a number", header + "1,1,won,,ten,600,5,0.2,1,1,0,0,3,100,,,,,\n", 1,
         "runs.csv line 2: gameSeconds is not a number"},
    };
    for (const Case& c : cases) {
        // Each case starts without a runs.csv, and an empty text means that none is written at
        // all.
        fs::remove(dir / "runs.csv");
        if (!c.csv.empty()) std::ofstream(dir / "runs.csv") << c.csv;
        const ProcessResult r = runHighway({"--report", dir.string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ":\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ":\n" << r.output;
    }
}

TEST(RunReport, AnEndlessLevelGetsNoWinRateBar) {
    // Level 12 has no finish: its runs are still on the road when they stop. A 0% bar would
    // tell a designer nobody wins it.
    testsupport::TempPrefs prefs;
    const fs::path dir = prefs.folder();
    std::string csv = batchCsvHeader();
    for (int seed = 1; seed <= 2; ++seed) {
        RunSummary won, running;
        won.level = 1;
        running.level = 12;
        won.seed = running.seed = static_cast<uint64_t>(seed);
        won.result = "won";
        running.result = "running";
        won.gameSeconds = running.gameSeconds = 100;
        csv += batchCsvRow(won, "", "") + batchCsvRow(running, "", "");
    }
    std::ofstream(dir / "runs.csv") << csv;
    const ProcessResult r = runHighway({"--report", dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream page(dir / "report.html");
    const std::string html{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    const size_t win = html.find("Win rate per level"), time = html.find("Time per run");
    // npos is the largest size_t, so a missing win rate heading fails here, before substr would
    // throw on it.
    ASSERT_LT(win, time);
    const std::string winChart = html.substr(win, time - win), timeChart = html.substr(time);
    // The brackets on both sides make the label match whole, so the 1 is not found in a label 12.
    EXPECT_NE(winChart.find(">1</text>"), std::string::npos) << "level 1 ends, so it has a bar";
    EXPECT_EQ(winChart.find(">12</text>"), std::string::npos) << "level 12 never ends, so it has none";
    EXPECT_NE(timeChart.find(">12</text>"), std::string::npos) << "its time per run is still charted";
}

}  // namespace
}  // namespace app
