// The last and the best run of each level, kept beside the saved game, and the ghost of
// the best in the time levels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/Replay.h"
#include "app/RunKeeper.h"
#include "app/RunSummary.h"
#include "levelplay/GhostCar.h"
#include "platform/engine.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

TEST(RunKeeper, TheBestRunIsTheFastestWinOrBeforeAnyWinTheFarthest) {
    // Fills in just the three values these cases vary: the result, the time and the distance.
    auto run = [](const char* result, double seconds, double km) {
        Replay r;
        r.result = result;
        r.gameSeconds = seconds;
        r.distance = km;
        return r;
    };
    // A win beats any run without one, even at 200 s and 6 km against 50 s and 9 km. Between two
    // wins the shorter time counts. Between two runs without a win only the distance does, so 2.5
    // km in 60 s beats 2.0 km in 80 s, whether the run was lost, stopped or still going.
    struct Case {
        Replay run, kept;
        bool better;
    } cases[] = {
        {run("won", 200, 6), run("lost", 50, 9), true},
        {run("lost", 50, 9), run("won", 200, 6), false},
        {run("won", 190, 6), run("won", 200, 6), true},
        {run("won", 200, 6), run("won", 190, 6), false},
        {run("running", 60, 2.5), run("lost", 80, 2.0), true},
        {run("lost", 60, 1.0), run("stopped", 80, 2.0), false},
        {run("won", 200, 6), run("won", 200, 6), false},  // a tie keeps the earlier run
    };
    for (const Case& c : cases)
        EXPECT_EQ(isBetterRun(c.run, c.kept), c.better) << c.run.result << " " << c.run.gameSeconds << " s vs "
                                                       << c.kept.result << " " << c.kept.gameSeconds << " s";
}

TEST(RunKeeper, KeepsTheLastAndTheBestRunOfALevelAndRacesTheBestAsAGhost) {
    testsupport::TempPrefs prefs;
    struct Run {
        uint64_t seed;
        double seconds;
    };
    std::vector<double> distances;
    std::vector<bool> ghosts;
    // One seed and three lengths, with the longest in the middle: the 14 s run should stay the
    // best while the 8 s run becomes the last, so the two files must hold different runs. Each
    // pass has its own engine, and only the files in the temporary folder carry over.
    for (const Run& r : {Run{1, 6}, Run{1, 14}, Run{1, 8}}) {
        registerGameComponents();
        engine::EngineConfig config;
        config.seed = r.seed;
        config.sound = false;
        engine::Engine engine(config);
        LevelRunOptions options;
        options.level = 1;
        options.autopilot = true;
        options.seconds = r.seconds;
        options.seed = r.seed;
        options.keepRuns = true;
        RunSummary summary;
        ASSERT_EQ(runLevel(engine, options, summary), 0);
        distances.push_back(summary.distance);
        // Looked up while this pass's engine still lives. The first run finds no best run to race,
        // so it has no ghost.
        ghosts.push_back(engine::findObjectOfType<levelplay::GhostCar>() != nullptr);
    }
    EXPECT_EQ(ghosts, (std::vector<bool>{false, true, true})) << "level 1 races the best run kept, once there is one";
    // The later checks mean something only if the longer run really went farther.
    ASSERT_LT(distances[0], distances[1]);
    std::string error;
    const std::optional<Replay> last = Replay::read(lastRunPath(1), error);
    ASSERT_TRUE(last) << error;
    EXPECT_DOUBLE_EQ(last->distance, distances[2]) << "the last run is the latest";
    const std::optional<Replay> best = Replay::read(bestRunPath(1), error);
    ASSERT_TRUE(best) << error;
    EXPECT_DOUBLE_EQ(best->distance, distances[1]) << "the best run is the one that went farthest";
    EXPECT_EQ(std::filesystem::path(bestRunPath(1)).parent_path(), prefs.folder() / "replays");

    // A damaged best run gives way to the next run.
    std::ofstream(bestRunPath(1), std::ios::trunc) << "HWREPLAY";
    // The stream above is a temporary, closed at the end of its statement, so the cut-off file is
    // on disk before it is read here.
    EXPECT_FALSE(bestRun(1));
    // This is the 8 s run, which would lose to the intact 14 s one. That it is kept as the best
    // shows that an unreadable file counts as no best run at all.
    keepRun(*last);
    const std::optional<Replay> replaced = bestRun(1);
    ASSERT_TRUE(replaced);
    EXPECT_DOUBLE_EQ(replaced->distance, distances[2]);
}

}  // namespace
}  // namespace app
