/*
 * Turns a text of levels into a checked list, then plays each level and seed pair in a child
 * process and gathers the results in one table. runBatch builds the whole work list first, keeps
 * up to a set number of children going, and polls them in a single thread, so its lambdas share
 * the rows and the exit code without locks. A child hands its figures back through a summary file,
 * which is read once the process has ended and turned into a CSV row. The interrupt handler is set
 * before the first child starts, and shared folders are tidied after the last one has gone.
 */
#include "app/Batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/RunSummary.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/process.h"

namespace app {
namespace {
namespace fs = std::filesystem;

struct Run {
    int level = 0;
    int seed = 0;
    // The file name stem of the run. runBatch builds the child's output paths from it and finish
    // looks for the summary under it, so both must keep using this one form.
    std::string name() const { return "level-" + std::to_string(level) + "-seed-" + std::to_string(seed); }
};

/// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
    // Plain text goes out unquoted. Otherwise the field is wrapped in quotes and each inner quote
    // is doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Up to ten significant digits with no trailing zeros, so 600.0 is written as 600 and 0.25 stays
// 0.25.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string clock(double seconds) {
    // Rounds before splitting, so 59.6 s shows as 1:00 and not 0:60; a negative time counts as 0.
    // With hours, 3725 s gives 1:02:05.
    const auto s = static_cast<long>(std::max(0.0, std::round(seconds)));
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// Progress on the error stream. The rate is the average since construction, so the object should
// be made just before the work starts.
class ProgressBar {
public:
    ProgressBar(size_t total) : total_(total), start_(std::chrono::steady_clock::now()), terminal_(engine::errorStreamIsTerminal()) {}

    /// Redraws the bar in place on a terminal; elsewhere a line for each finished run.
    void show(size_t done, bool changed) {
        // Callers poll many times a second; away from a terminal each call would add a line, so
        // polls without news print nothing.
        if (!terminal_ && !changed) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
        constexpr int kWidth = 30;
        // Whole-number division rounds down: 7 of 40 runs gives 210 / 40 = 5 marks of 30, and the
        // bar is full only when all runs are done. An empty batch shows a full bar instead of
        // dividing by zero.
        const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kWidth, '-');
        char line[160];
        // The subtraction is unsigned, so done must not exceed the total. Until a run has finished
        // the rate is 0 and no estimate is possible.
        const std::string left = rate > 0 ? clock(static_cast<double>(total_ - done) / rate) + " left" : "time left unknown";
        std::snprintf(line, sizeof line, "[%s] %zu/%zu runs  %.2f runs/s  %s", bar.c_str(), done, total_, rate, left.c_str());
        // The carriage return goes back to the line's start, and the escape sequence clears what a
        // longer earlier line left behind.
        if (terminal_) std::cerr << "\r" << line << "\033[K" << std::flush;
        else std::cerr << line << "\n";
    }
    void end() {
        if (terminal_) std::cerr << "\n";
    }

private:
    size_t total_;
    std::chrono::steady_clock::time_point start_;
    bool terminal_;
};

// A file that cannot be opened gives empty text, not an error; finish relies on the JSON parser to
// report it.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::optional<std::vector<int>> parseBatchLevels(const std::string& text, std::string& error) {
    std::vector<int> levels;
    // Adds one level, or sets the error and returns false. A repeat is dropped silently, so
    // "1-3,2" gives 1, 2, 3 and no run is made twice.
    auto add = [&](int level) -> bool {
        if (level < 1 || !engine::Scenes::exists(level)) {
            error = "--batch: this build has no level " + std::to_string(level);
            return false;
        }
        if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
        return true;
    };
    if (text == "all") {
        // Starts at 1 because scene 0 is the splash and main menu, not a level.
        for (int level = 1; level < engine::Scenes::count(); ++level)
            if (engine::Scenes::exists(level)) levels.push_back(level);
        if (levels.empty()) error = "--batch all: this build has no levels";
        return levels.empty() ? std::nullopt : std::optional(levels);
    }
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int from = 0, to = 0;
        char dash = 0, extra = 0;
        // The count of items read tells the forms apart: "5" reads 1, "1-4" reads 3, and "1-4x"
        // reads 4 because the last %c catches trailing text. "1-" reads 2 and an empty part reads
        // none, so both are refused, as is a backward range such as "4-1".
        const int read = std::sscanf(part.c_str(), "%d%c%d%c", &from, &dash, &to, &extra);
        if (read == 1) to = from;
        else if (read != 3 || dash != '-' || to < from) {
            error = "--batch: '" + part + "' is not a level or a range of levels (write \"all\", \"1,3,12\" or \"1-4\")";
            return std::nullopt;
        }
        for (int level = from; level <= to; ++level)
            if (!add(level)) return std::nullopt;
    }
    // Reached with empty text, which yields no parts at all.
    if (levels.empty()) {
        error = "--batch: '" + text + "' names no level";
        return std::nullopt;
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string batchCsvHeader() {
    return "level,seed,result,reason,gameSeconds,frames,score,distanceKm,nearMisses,maxCombo,overspeedSeconds,"
           "oppositeDirectionSeconds,timeLeft,Currency,frameP50Ms,frameP95Ms,frameP99Ms,summary,replay\n";
}

std::string batchCsvRow(const RunSummary& s, const std::string& summaryFile, const std::string& replayFile) {
    // The fields must stay in the order of batchCsvHeader; nothing checks one against the other.
    std::string row = std::to_string(s.level) + "," + std::to_string(s.seed) + "," + csvField(s.result) + "," +
                      csvField(s.reason) + "," + number(s.gameSeconds) + "," + std::to_string(s.frames) + "," +
                      number(s.score) + "," + number(s.distance) + "," + std::to_string(s.nearMisses) + "," +
                      std::to_string(s.maxCombo) + "," + number(s.overspeedTotal) + "," +
                      number(s.oppositeDirectionTotal) + "," + number(s.timeLeft) + "," + std::to_string(s.currency);
    // Without timing the three percentile fields stay empty, which keeps the file names in their
    // own columns.
    if (s.frameTiming) row += "," + number(s.frameTiming->p50Ms) + "," + number(s.frameTiming->p95Ms) + "," + number(s.frameTiming->p99Ms);
    else row += ",,,";
    return row + "," + csvField(summaryFile) + "," + csvField(replayFile) + "\n";
}

int runBatch(const BatchOptions& options) {
    const fs::path out = options.outDir;
    std::error_code ec;
    for (const char* sub : {"summaries", "replays", "logs", "prefs"}) {
        fs::create_directories(out / sub, ec);
        if (ec) {
            std::cerr << "highway: --out " << options.outDir << ": cannot create " << (out / sub).string() << " (" << ec.message() << ")\n";
            return 1;
        }
    }
    // Work in order of level, then seed: levels 1 and 3 with two seeds give 1/1, 1/2, 3/1, 3/2.
    std::vector<Run> runs;
    for (int level : options.levels)
        for (int seed = 1; seed <= options.seeds; ++seed) runs.push_back({level, seed});

    struct Active {
        Run run;
        engine::ChildProcess process;
    };
    std::vector<Active> active;
    std::vector<std::pair<Run, std::string>> rows;  // finished runs and their CSV lines
    size_t next = 0;
    int code = 0;
    const std::string csvPath = (out / "runs.csv").string();
    // Children end in any order, so the rows are sorted again before each rewrite. A failed write
    // marks the batch as failed but does not stop it, and the next finished run tries again.
    auto writeCsv = [&] {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.level, a.first.seed) < std::pair(b.first.level, b.first.seed);
        });
        std::string csv = batchCsvHeader();
        for (const auto& [run, line] : rows) csv += line;
        if (std::string failure = engine::writeWholeFile(csvPath, csv); !failure.empty()) {
            std::cerr << "\nhighway: cannot write " << csvPath << ": " << failure << "\n";
            code = 1;
        }
    };
    // Turns an ended child into a row. A readable summary is taken as it is, whatever the exit
    // code. It also serves a child that could not be started, so that each run taken from the list
    // and not interrupted gets a row.
    auto finish = [&](Active& a) {
        const std::string name = a.run.name();
        const fs::path summaryFile = out / "summaries" / (name + ".json");
        std::string error;
        std::optional<RunSummary> s = RunSummary::fromJson(readFile(summaryFile), error);
        if (!s) {
            // The run died before it could say how it went: a row that says so.
            s = RunSummary{};
            s->level = a.run.level;
            s->seed = static_cast<uint64_t>(a.run.seed);
            s->result = "failed";
            s->reason = a.process.signal() ? "ended by signal " + std::to_string(a.process.signal())
                                           : "exited with code " + std::to_string(a.process.exitCode()) +
                                                 " and no summary (see logs/" + name + ".log)";
            code = 1;
        }
        rows.emplace_back(a.run, batchCsvRow(*s, "summaries/" + name + ".json", "replays/" + name + ".hwr"));
        // The database and the two side files SQLite may keep next to it. Errors are ignored,
        // since some of them may not exist.
        for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) fs::remove(out / "prefs" / (name + suffix), ec);
        writeCsv();
    };

    engine::catchInterrupts();
    // Puts a file with just the header in place before any run has finished.
    writeCsv();
    ProgressBar progress(runs.size());
    progress.show(0, true);
    bool stopped = false;
    while (next < runs.size() || !active.empty()) {
        if (engine::interrupted()) {
            // All children are told to stop before the first wait, so they shut down side by side.
            // The waits must come before the clean-up below, which deletes files the children may
            // still be using. Stopped runs get no row.
            for (Active& a : active) a.process.stop();
            for (Active& a : active) a.process.wait();
            active.clear();
            stopped = true;
            break;
        }
        // Fills the free places. The number of jobs must be at least 1: with 0 nothing would start
        // and the outer loop would not end.
        while (active.size() < static_cast<size_t>(options.jobs) && next < runs.size()) {
            const Run run = runs[next++];
            const std::string name = run.name();
            Active a{run, {}};
            const std::vector<std::string> args = {
                "--headless", "--autopilot", "--frame-times", "--level", std::to_string(run.level), "--seed",
                std::to_string(run.seed), "--seconds", number(options.seconds),
                "--summary", (out / "summaries" / (name + ".json")).string(),
                "--record", (out / "replays" / (name + ".hwr")).string(),
                "--prefs", (out / "prefs" / (name + ".sqlite")).string(),
                "--log", (out / "logs" / (name + ".log")).string()};
            if (!a.process.start(options.program, args, "/dev/null")) {
                std::cerr << "\nhighway: cannot start " << options.program << ": " << a.process.failure() << "\n";
                code = 1;
                finish(a);
                continue;
            }
            active.push_back(std::move(a));
        }
        bool changed = false;
        for (auto it = active.begin(); it != active.end();) {
            if (it->process.finished()) {
                // Must come before the erase, because finish reads the exit state from the
                // element.
                finish(*it);
                it = active.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        progress.show(rows.size(), changed);
        // Waits only when no child ended in this pass, so a freed place is filled at once and idle
        // polling costs little.
        if (!changed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    progress.end();
    fs::remove_all(out / "prefs", ec);
    // A stopped run leaves its outputs' temporary files (".<name>.<pid>.tmp"), never a part file.
    for (const char* sub : {"summaries", "replays", "logs"})
        for (const fs::directory_entry& e : fs::directory_iterator(out / sub, ec)) {
            const std::string file = e.path().filename().string();
            if (file.starts_with(".") && file.ends_with(".tmp")) fs::remove(e.path(), ec);
        }
    if (stopped) {
        std::cerr << "highway: batch interrupted: " << rows.size() << " of " << runs.size() << " runs finished, kept in "
                  << csvPath << "\n";
        // The shell convention for a program ended by Ctrl-C: 128 plus signal number 2. It takes
        // precedence over a failure code set earlier.
        return 130;
    }
    std::cerr << "highway: " << rows.size() << " runs in " << csvPath << "\n";
    return code;
}

}  // namespace app
