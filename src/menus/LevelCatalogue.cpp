/*
 * Takes the player from the level list through a description to the garage, and keeps the chosen
 * level in "lvldesc", where the description panel and the garage read it. showDialogueBox writes
 * that value, fills the labels and swaps the two panels; missionCancel swaps them back.
 * missionPlay and recommendedCar both lead on to car selection. The static checks keep no state
 * and read the locks and scenes afresh on each call.
 */
#include "menus/LevelCatalogue.h"

#include "kit/LevelRules.h"
#include "menus/Garage.h"
#include "menus/LevelTexts.h"
#include "menus/MenuAds.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "shell/FirstRunDefaults.h"

namespace menus {
using namespace engine;

void LevelCatalogue::describe(Fields& f) {
    f("LevelPanel", levelPanel);
    f("LevelDescryptionPanel", levelDescriptionPanel);
    f("Descryption1", descriptions[0]);
    f("Descryption2", descriptions[1]);
    f("Descryption3", descriptions[2]);
    f("Descryption4", descriptions[3]);
    f("Descryption5", descriptions[4]);
    chain.describe(f);
}

void LevelCatalogue::messages(MessageTable<LevelCatalogue>& t) {
    t.on<&LevelCatalogue::initialize>("Initialize");
    t.onWithArg<&LevelCatalogue::showDialogueBox>("ShowDialogueBox");
    t.on<&LevelCatalogue::missionCancel>("MissionCancel");
    t.on<&LevelCatalogue::missionPlay>("MissionPlay");
    t.on<&LevelCatalogue::recommendedCar>("RecommendedCar");
}

void LevelCatalogue::onFirstFrame() { initialize(); }

void LevelCatalogue::initialize() { shell::writeLevelCatalogueDefaults(); }

const char* LevelCatalogue::lockKey(int level) {
    // Read every frame by the description panel: kept as literals, so no text is built.
    static constexpr const char* kKeys[] = {nullptr,     nullptr,     "level_2",  "level_3",  "level_4",
                                            "level_5",   "level_6",   "level_7",  "level_8",  "level_9",
                                            "level_10",  "level_11",  "level_12"};
    // The level is the index, so 7 gives "level_7". The bound is kLastLevel and not the table's
    // length: raising that constant needs new entries above, or the read runs past the end.
    return level >= 2 && level <= kit::kLastLevel ? kKeys[level] : nullptr;
}

bool LevelCatalogue::isUnlocked(int level) {
    if (level == kit::kFirstLevel) return true;
    const char* key = lockKey(level);
    // A number without a key, such as 0, counts as locked.
    return key && Prefs::getInt(key) == 1;
}

bool LevelCatalogue::isBuilt(int level) {
    return level >= kit::kFirstLevel && level <= kit::kLastLevel && Scenes::exists(level);
}

void LevelCatalogue::showDialogueBox(const MessageArg& arg) {
    const int number = static_cast<int>(arg.number());
    const LevelText& text = levelText(number);
    // Texts and labels are paired by index, so this order has to match that of the descriptions
    // array.
    const char* lines[] = {text.title, text.timeOrHealth, text.distance, text.recommendedCar, text.description};
    for (size_t i = 0; i < descriptions.size(); ++i)
        if (SceneObject* o = descriptions[i].get())
            if (Text* label = o->getComponent<Text>()) label->text = lines[i];
    // Stored before the panel opens, so whatever reads it on opening finds the new level.
    Prefs::setInt("lvldesc", number);
    log("MissionClicked");
    if (SceneObject* panel = levelDescriptionPanel.get()) panel->setActive(true);
    if (SceneObject* panel = levelPanel.get()) panel->setActive(false);
}

void LevelCatalogue::missionCancel() {
    if (SceneObject* panel = levelDescriptionPanel.get()) panel->setActive(false);
    if (SceneObject* panel = levelPanel.get()) panel->setActive(true);
}

void LevelCatalogue::missionPlay() { chain.showOnly(PanelChain::CarSelection); }

// Level N goes with catalogue car N - 1, so level 3 stores index 2. The garage works out the same
// index from "lvldesc" once it sees the flag, which is raised before the panels change.
void LevelCatalogue::recommendedCar() {
    const int level = Prefs::getInt("lvldesc");
    logLine(level, " lvldesc");
    Prefs::setInt("SelectedPlayerCarIndex", level - 1);
    Prefs::setInt("Current_mission", level);
    Garage::recommendedCarRequested = true;
    missionPlay();
    menu_ads::showInterstitial();
}

}  // namespace menus
