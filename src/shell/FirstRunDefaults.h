#pragma once

namespace shell {
// Values a new player starts with. Each is written only when its key is missing, so calling
// these on every visit to a menu never resets progress.

/// The main menu's defaults: sound on, 10000 money, level 1 chosen, levels 2-12 locked and
/// no achievements. About 30 reads, plus one committed write per missing key.
void writeFirstRunDefaults();

/// The level catalogue's share of the same defaults: the chosen level and the level locks.
void writeLevelCatalogueDefaults();

}  // namespace shell
