/*
 * Stores replays in a folder beside the saved game and finds them again. keepRun overwrites the
 * level's last run and replaces its best only when isBetterRun says so, saveReplay picks a name
 * not yet taken, and bestRun and keptRunOf read back. The paths all come from replaysFolder, whose
 * empty string means there is nowhere to keep runs, so callers test for it before they touch the
 * disk.
 */
#include "app/RunKeeper.h"

#include <algorithm>
#include <ctime>
#include <vector>
#include <filesystem>

#include "app/Replay.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace app {
namespace fs = std::filesystem;

std::string replaysFolder() {
    const fs::path saved = engine::Prefs::path();
    return saved.empty() ? std::string() : (saved.parent_path() / "replays").string();
}

std::string lastRunPath(int level) {
    const std::string folder = replaysFolder();
    return folder.empty() ? folder : (fs::path(folder) / ("level-" + std::to_string(level) + "-last.hwr")).string();
}

std::string bestRunPath(int level) {
    const std::string folder = replaysFolder();
    return folder.empty() ? folder : (fs::path(folder) / ("level-" + std::to_string(level) + "-best.hwr")).string();
}

bool isBetterRun(const Replay& run, const Replay& kept) {
    const bool won = run.result == "won", keptWon = kept.result == "won";
    if (won != keptWon) return won;
    // Equal figures give false, so the run already kept stays. Between won runs 95 s beats 100 s;
    // between the others 3.2 km beats 3.0 km.
    return won ? run.gameSeconds < kept.gameSeconds : run.distance > kept.distance;
}

void keepRun(const Replay& run) {
    const std::string folder = replaysFolder();
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::logLine("Replays: cannot make the folder ", folder, " (", ec.message(), "); this run is not kept");
        return;
    }
    const std::string last = lastRunPath(run.level), best = bestRunPath(run.level);
    // Written before the best is looked at, so the last run is kept whichever is better; a failure
    // here does not stop the best from being tried.
    if (std::string failure = run.write(last); !failure.empty()) engine::logLine("Replays: cannot write ", last, ": ", failure);
    std::string error;
    // With no best on disk both kept and error stay empty, and the run is stored without a
    // complaint.
    const std::optional<Replay> kept = fs::exists(best) ? Replay::read(best, error) : std::nullopt;
    if (!error.empty()) engine::logLine("Replays: ", error, "; this run takes its place");
    if (kept && !isBetterRun(run, *kept)) return;
    if (std::string failure = run.write(best); !failure.empty()) engine::logLine("Replays: cannot write ", best, ": ", failure);
    else engine::logLine("Replays: this run is the best of level ", run.level, " so far");
}

std::string saveReplay(const Replay& run) {
    const std::string folder = replaysFolder();
    if (folder.empty()) return "the saved game lives in memory, so there is no folder to keep replays in";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot make the folder " + folder + " (" + ec.message() + ")";
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string base = "level-" + std::to_string(run.level) + "-" + stamp;
    fs::path path = fs::path(folder) / (base + ".hwr");
    // Two saves within one second share a stamp: the second gets "-2", a third "-3".
    for (int n = 2; fs::exists(path); ++n) path = fs::path(folder) / (base + "-" + std::to_string(n) + ".hwr");
    if (std::string failure = run.write(path.string()); !failure.empty()) return path.string() + ": " + failure;
    engine::logLine("Replays: saved as ", path.string());
    return {};
}

std::optional<Replay> bestRun(int level) {
    const std::string path = bestRunPath(level);
    if (path.empty() || !fs::exists(path)) return std::nullopt;
    std::string error;
    std::optional<Replay> r = Replay::read(path, error);
    if (!r) engine::logLine("Replays: ", error, "; no ghost this time");
    else if (r->level != level) {
        // The file name does not prove the level, since a file can be copied or renamed, so the
        // level inside decides.
        engine::logLine("Replays: ", path, " is a run of level ", r->level, "; no ghost this time");
        return std::nullopt;
    }
    return r;
}

std::optional<Replay> keptRunOf(int level, uint64_t seed) {
    const std::string folder = replaysFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return std::nullopt;
    // The kept best and last first, then the rest in name order, so the answer is the same
    // on every look.
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".hwr") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // The stable form keeps the name order within both groups, so best comes before last and the
    // others stay sorted.
    std::stable_partition(files.begin(), files.end(), [&](const fs::path& p) {
        return p == fs::path(bestRunPath(level)) || p == fs::path(lastRunPath(level));
    });
    for (const fs::path& path : files) {
        std::string error;
        std::optional<Replay> r = Replay::read(path.string(), error);
        // Files that cannot be read, or that this executable cannot play back, are passed over
        // without a message.
        if (r && r->level == level && r->seed == seed && r->mismatch().empty()) return r;
    }
    return std::nullopt;
}

}  // namespace app
