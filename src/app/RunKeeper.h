#pragma once
// The runs the game keeps for the player: the last run and the best run of each level, as
// replays in a "replays" folder beside the saved game. The best is the fastest won run, or
// before any win the run that went farthest.

#include <cstdint>
#include <optional>
#include <string>

namespace app {
struct Replay;

/// The folder of kept replays; empty when the saved game lives in memory (nothing is kept).
std::string replaysFolder();
/// "level-N-last.hwr" and "level-N-best.hwr" in that folder.
std::string lastRunPath(int level);
std::string bestRunPath(int level);

/// The better of two runs of a level (see above); true when `run` beats `kept`.
bool isBetterRun(const Replay& run, const Replay& kept);

/// Keeps `run` as its level's last run and, when it beats the kept best (or none is kept,
/// or the kept one cannot be read), as its best. A file that cannot be written is logged.
void keepRun(const Replay& run);
/// Keeps `run` for good, as "level-N-<date>-<time>.hwr" in the folder (a number added when
/// that name is taken); returns why it could not, empty when it was saved.
std::string saveReplay(const Replay& run);
/// The best run kept of the level; empty when none is (or it cannot be read, logged).
std::optional<Replay> bestRun(int level);
/// A run of the level from `seed` that this machine keeps in the folder (a challenge's own
/// run: its best, its last, or one saved or copied there), made by this build; empty when
/// there is none.
std::optional<Replay> keptRunOf(int level, uint64_t seed);

}  // namespace app
