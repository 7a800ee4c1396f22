#pragma once
// What a level run came to, written as a JSON file by headless runs.

#include <cstdint>
#include <optional>
#include <string>

namespace app {
struct RunSummary {
    int level = 0;
    uint64_t seed = 0;
    double gameSeconds = 0;
    int64_t frames = 0;
    /// "lost" or "won"; "running" when the time limit (or, in a window, the player quitting)
    /// came first; "stopped" when it ended short of all three, for the reason given.
    std::string result = "running";
    std::string reason;  // the game-over sentence of a lost run, or why a stopped run stopped
    double score = 0;
    double distance = 0;  // km
    int nearMisses = 0;
    int maxCombo = 0;
    double overspeedTotal = 0;            // s
    double oppositeDirectionTotal = 0;    // s
    double timeLeft = 0;                  // s
    int currency = 0;                     // the saved balance at the end

    /// How a run in a window was drawn: wall time per frame and the mean draws and
    /// triangles per frame. Headless runs draw nothing and have none.
    struct FrameTiming {
        double p50Ms = 0, p95Ms = 0, p99Ms = 0;
        double drawCalls = 0, triangles = 0;
    };
    std::optional<FrameTiming> frameTiming;

    /// Fills the figures from the scene's player handler and the saved game.
    void collect();
    /// Writes the summary whole or not at all (see engine::OutputFile); returns why it could
    /// not be written (and logs it), empty when it was.
    std::string write(const std::string& path) const;
    std::string toJson() const;
    /// A summary read back from toJson()'s text; empty with `error` set when it is not one.
    static std::optional<RunSummary> fromJson(const std::string& text, std::string& error);
};

}  // namespace app
