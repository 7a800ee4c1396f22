#pragma once
// Challenge codes: a short text that names a level run's level, seed and build, for a
// player to pass on. Entered by another player on the same build, it drives the same
// traffic (and, with the first player's replay, against their ghost).
//
// "LEVEL-SEED-BUILD-CHECK": the level, the seed in Crockford's base 32, eight hex digits
// of the build, and a check letter that catches a mistyped character; "1-5-3AD1F1C1-K".
// Read without regard to case, and O, I and L read as 0, 1 and 1.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace shell {

struct Challenge {
    int level = 1;
    uint64_t seed = 1;
    std::string build;  // eight hex digits (buildTag())

    /// A seed for a new run, drawn from the random source: what a run started from the menu,
    /// restarted or reached by "next level" starts from, so each has a code of its own.
    static uint64_t freshSeed();
    /// This executable's eight hex digits.
    static std::string buildTag();
    std::string code() const;
    /// The challenge a code names; empty with `error` set when it is not one or is mistyped.
    static std::optional<Challenge> fromCode(const std::string& code, std::string& error);
    /// Whether this machine keeps a replay of the challenge's own run, whose ghost then races
    /// along: answered by the executable, which keeps the replays; nobody answers in a test
    /// that does not set it (no ghost).
    static inline std::function<bool(const Challenge&)> runIsKept;
    /// Why this executable cannot drive the challenge (another build, a level it lacks);
    /// empty when it can.
    std::string mismatch() const;
};

}  // namespace shell
