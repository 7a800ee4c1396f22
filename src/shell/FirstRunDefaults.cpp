/*
 * Fills in the preferences a new player needs, key by key, leaving existing ones untouched.
 */
#include "shell/FirstRunDefaults.h"

#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace shell {
namespace {

constexpr int kStartingMoney = 10000;
constexpr int kLastLevel = 12;
constexpr int kAchievementCount = 14;

void setIfMissing(std::string_view key, int value) {
    // Presence decides, not the value: a stored 0, such as money spent to the last coin, is kept
    // and not topped up to 10000 again.
    if (!engine::Prefs::hasKey(key)) engine::Prefs::setInt(key, value);
}

}  // namespace

void writeLevelCatalogueDefaults() {
    setIfMissing("lvldesc", 1);
    setIfMissing("Current_mission", 1);
    // Level 1 has no lock key; it is always playable.
    for (int level = 2; level <= kLastLevel; ++level) setIfMissing("level_" + std::to_string(level), 0);
}

void writeFirstRunDefaults() {
    setIfMissing("soundz", 0);
    setIfMissing("Currency", kStartingMoney);
    // Shared with the level catalogue, so both entry points write identical level defaults,
    // whichever runs first.
    writeLevelCatalogueDefaults();
    for (int n = 1; n <= kAchievementCount; ++n) setIfMissing("Achievements_" + std::to_string(n), 0);
}

}  // namespace shell
