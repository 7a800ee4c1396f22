/*
 * Checks which keys the first-run writer and the narrower level catalogue writer fill in, and that
 * neither replaces a value already stored. Each test makes its own temporary store, leaves it
 * empty or puts values in, runs the writers and reads the keys back, in two tests after reopening
 * the store. Integer reads fall back to -1, so a missing key cannot pass for a stored 0.
 */
#include "shell/FirstRunDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace shell {
using engine::Prefs;
using testsupport::TempPrefs;

namespace {

// Both ends are included, level_2 to level_12; the neighbours level_1 and level_13 are in
// kNeverWritten, so a range one too long at either end fails.
std::vector<std::string> levelKeys() {
    std::vector<std::string> keys;
    for (int n = 2; n <= 12; ++n) keys.push_back("level_" + std::to_string(n));
    return keys;
}

std::vector<std::string> achievementKeys() {
    std::vector<std::string> keys;
    for (int n = 1; n <= 14; ++n) keys.push_back("Achievements_" + std::to_string(n));
    return keys;
}

// Keys the first run must leave alone: their readers rely on them being missing.
const char* const kNeverWritten[] = {"level_1", "level_13", "Achievements_0", "Achievements_15",
                                     "ControllerType", "SelectedPlayerCarIndex", "SelectedModeIndex",
                                     "RewardedVideoPlay"};

}  // namespace

TEST(FirstRunDefaults, FreshStoreGetsTheStartingValues) {
    TempPrefs prefs;
    writeFirstRunDefaults();
    prefs.reopen();

    EXPECT_EQ(Prefs::getInt("Currency", -1), 10000);
    EXPECT_EQ(Prefs::getInt("soundz", -1), 0);
    EXPECT_EQ(Prefs::getInt("lvldesc", -1), 1);
    EXPECT_EQ(Prefs::getInt("Current_mission", -1), 1);
    for (const auto& key : levelKeys()) EXPECT_EQ(Prefs::getInt(key, -1), 0) << key;
    for (const auto& key : achievementKeys()) EXPECT_EQ(Prefs::getInt(key, -1), 0) << key;
    for (const char* key : kNeverWritten) EXPECT_FALSE(Prefs::hasKey(key)) << key;
}

TEST(FirstRunDefaults, LaterVisitsKeepEveryStoredValue) {
    TempPrefs prefs;
    writeFirstRunDefaults();
    // Each value differs from the starting one, such as Currency 1234 against 10000, so an
    // overwrite would show. The level and achievement keys are the first and last of their ranges.
    std::vector<std::pair<std::string, int>> played = {
        {"Currency", 1234}, {"soundz", 1},  {"lvldesc", 7},  {"Current_mission", 4},
        {"level_2", 1},     {"level_12", 1}, {"Achievements_1", 1}, {"Achievements_14", 1},
    };
    for (const auto& [key, value] : played) Prefs::setInt(key, value);

    // Both writers run again because both write lvldesc, Current_mission and the level keys, so
    // either could reset them.
    writeFirstRunDefaults();
    writeLevelCatalogueDefaults();
    prefs.reopen();
    for (const auto& [key, value] : played) EXPECT_EQ(Prefs::getInt(key, -1), value) << key;
    EXPECT_EQ(Prefs::getInt("level_3", -1), 0);
}

TEST(FirstRunDefaults, OnlyMissingKeysAreFilledIn) {
    TempPrefs prefs;
    // A saved game from a run that stopped half way through the first visit.
    Prefs::setInt("soundz", 1);
    // A key from the middle of the range: level_4 must still be filled in, so each key is judged
    // by itself.
    Prefs::setInt("level_5", 1);
    // Text under a key that normally holds a number: being present is enough to keep it, whatever
    // its type.
    Prefs::setString("Currency", "not a number");

    writeFirstRunDefaults();
    EXPECT_EQ(Prefs::getInt("soundz", -1), 1);
    EXPECT_EQ(Prefs::getInt("level_5", -1), 1);
    EXPECT_EQ(Prefs::getString("Currency"), "not a number");
    EXPECT_EQ(Prefs::getInt("level_4", -1), 0);
    EXPECT_EQ(Prefs::getInt("Achievements_7", -1), 0);
}

TEST(FirstRunDefaults, LevelCatalogueWritesOnlyItsShare) {
    TempPrefs prefs;
    writeLevelCatalogueDefaults();
    EXPECT_EQ(Prefs::getInt("lvldesc", -1), 1);
    EXPECT_EQ(Prefs::getInt("Current_mission", -1), 1);
    for (const auto& key : levelKeys()) EXPECT_EQ(Prefs::getInt(key, -1), 0) << key;
    EXPECT_FALSE(Prefs::hasKey("soundz"));
    EXPECT_FALSE(Prefs::hasKey("Currency"));
    for (const auto& key : achievementKeys()) EXPECT_FALSE(Prefs::hasKey(key)) << key;
}

}  // namespace shell
