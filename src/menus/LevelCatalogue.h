#pragma once
// The level list of the main menu: a button per level opens its description, which
// remembers the level as the chosen one ("lvldesc"); from there the player goes back to
// the list, on to the garage, or on to the garage with the level's recommended car.
// A level is open when level 1, or when its lock key ("level_N") is 1; a level whose scene
// this build does not have yet is shown as coming soon and cannot be started.

#include <array>

#include "menus/PanelChain.h"
#include "platform/engine.h"

namespace menus {
class LevelCatalogue : public engine::Component {
public:
    engine::Ref<engine::SceneObject> levelPanel;
    engine::Ref<engine::SceneObject> levelDescriptionPanel;
    /// The description's five labels: title, time or health, distance, recommended car, description.
    std::array<engine::Ref<engine::SceneObject>, 5> descriptions;
    PanelChain chain;

    /// The level locks and the chosen level of a new player (only missing keys are written).
    void initialize();
    /// Shows level `number`'s description and makes it the chosen level.
    void showDialogueBox(const engine::MessageArg& number);
    /// Back from the description to the list.
    void missionCancel();
    /// On to the garage.
    void missionPlay();
    /// On to the garage with the chosen level's recommended car on show.
    void recommendedCar();

    /// The lock key of levels 2 to 12 ("level_N"); nullptr for level 1 and other numbers.
    static const char* lockKey(int level);
    /// Level 1, or a level whose lock key is 1.
    static bool isUnlocked(int level);
    /// The build has the level's scene.
    static bool isBuilt(int level);
    /// Both: the level can be started.
    static bool isPlayable(int level) { return isUnlocked(level) && isBuilt(level); }

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<LevelCatalogue>& t);
    void onFirstFrame() override;
};

}  // namespace menus
