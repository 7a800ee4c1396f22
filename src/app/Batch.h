#pragma once
// Batch runs: headless autopilot runs of levels × seeds in parallel copies of the game,
// with a progress bar on the terminal, one summary and one replay per run, and one CSV of
// every finished run that is rewritten whole after each, so an interrupted batch (Ctrl-C)
// keeps all that finished.
//
// DIR/runs.csv, DIR/summaries/level-L-seed-S.json, DIR/replays/level-L-seed-S.hwr and
// DIR/logs/level-L-seed-S.log.

#include <optional>
#include <string>
#include <vector>

namespace app {
struct RunSummary;

struct BatchOptions {
    std::vector<int> levels;
    int seeds = 20;     // seeds 1 to seeds
    int jobs = 1;       // runs at once
    double seconds = 600;  // game seconds a run may take at most (level 12 has no end)
    std::string outDir;
    std::string program;  // the game's executable
};

/// "all" (every level this build has), or levels and ranges: "1,3,12", "1-4,12". Empty with
/// `error` set when the text names no level or a level the build does not have.
std::optional<std::vector<int>> parseBatchLevels(const std::string& text, std::string& error);

/// The CSV's first line, and one run's line.
std::string batchCsvHeader();
std::string batchCsvRow(const RunSummary& s, const std::string& summaryFile, const std::string& replayFile);

/// Runs the batch; 0 when every run finished (whatever its result), 1 when one could not
/// run or the outputs could not be written, 130 when it was interrupted.
int runBatch(const BatchOptions& options);

}  // namespace app
