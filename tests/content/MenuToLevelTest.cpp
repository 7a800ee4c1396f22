// A player's first session from the start, through the buttons as a player clicks them:
// the splash, the main menu's play, level 1 in the list, the garage, buying and driving the
// second car, the race settings' start. Level 1 then loads with the car just bought, the
// money it earns is saved, and back through the pause menu's main-menu button the garage
// shows the new balance.

#include <gtest/gtest.h>

#include "app/ComponentRegistry.h"
#include "app/PressScript.h"
#include "autopilot/Autopilot.h"
#include "levelplay/LevelFlow.h"
#include "menus/Garage.h"
#include "menus/MainMenu.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "support/TempPrefs.h"

using namespace engine;

namespace {

class MenuToLevel : public ::testing::Test {
protected:
    MenuToLevel() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    /// Runs the steps to their end; false when one could not be pressed.
    bool press(const std::vector<std::string>& steps, int frameLimit) {
        app::PressScript* script = app::startPressScript(steps);
        for (int i = 0; i < frameLimit && !script->finished() && script->failure().empty(); ++i) engine.runFrame();
        const bool done = script->finished() && script->failure().empty();
        destroy(&script->object());
        engine.runFrame();
        return done;
    }
    int framesUntilLevel(int level, int limit) {
        for (int i = 0; i < limit; ++i) {
            const bool running = level == 0 ? findObjectOfType<menus::MainMenu>() != nullptr
                                            : levelplay::LevelFlow::instance() != nullptr;
            if (Scenes::activeIndex() == level && running) return i;
            engine.runFrame();
        }
        return -1;
    }
};

}  // namespace

TEST_F(MenuToLevel, APlayerBuysACarDrivesItInLevelOneAndSeesTheEarningsInTheGarage) {
    ASSERT_TRUE(engine.loadScene(0));
    const std::string m = "KX_MainMenuHandler/";
    // The splash covers the menu for its 6.5 s: the first press waits for it; the ads the
    // menu shows on the way are closed once they can be, as a player closes them.
    ASSERT_TRUE(press({m + "MainMenu/PlayButton", m + "Levels/Level1Button", m + "LevelsDescryption/Card/PlayButton",
                       m + "CarSelection/NextCar", m + "CarSelection/BuyButton", m + "CarSelection/SelectButton",
                       m + "Settings/Card/StartButton"},
                      60 * 60));
    EXPECT_GT(Time::time(), 6.5) << "nothing was pressed through the splash";
    const int afterPurchase = 10000 - 6000;
    EXPECT_EQ(Prefs::getInt("Currency"), afterPurchase);
    EXPECT_EQ(Prefs::getInt("SelectedPlayerCarIndex"), 1);

    ASSERT_GE(framesUntilLevel(1, 60 * 5), 0) << "level 1 loads behind the overlay";
    engine.runFrame();
    ASSERT_TRUE(levelplay::LevelFlow::instance()->player);
    EXPECT_EQ(levelplay::LevelFlow::instance()->player->name(), "Playercar2(Clone)") << "the car just bought";

    // Drive until the run has paid something (near misses), as the autopilot plays.
    createObject("Autopilot").addComponent<autopilot::Autopilot>();
    for (int i = 0; i < 60 * 240 && Prefs::getInt("Currency") == afterPurchase; ++i) engine.runFrame();
    const int earned = Prefs::getInt("Currency");
    ASSERT_GT(earned, afterPurchase) << "four minutes of driving earned nothing";

    // The pause brings its ad; it is skipped as soon as it lets itself be.
    ASSERT_TRUE(press({"KX_GameplayCanvas/PauseButton", "KX_PauseMenu Canvas/PausedButtons/MainMenuButton"}, 60 * 30));
    ASSERT_GE(framesUntilLevel(0, 60 * 5), 0);
    engine.runFrames(2);
    SceneObject* levels = find("KX_MainMenuHandler")->findChild("Levels");
    EXPECT_TRUE(levels->activeInHierarchy()) << "a return from a level opens the level list";
    ASSERT_TRUE(press({m + "Levels/Level1Button", m + "LevelsDescryption/Card/PlayButton"}, 60 * 30));
    auto* garage = findObjectOfType<menus::Garage>();
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->carIndex, 1) << "the garage opens on the car driven";
    EXPECT_EQ(findObjectOfType<menus::MainMenu>()->currency->text, std::to_string(Prefs::getInt("Currency")));
    EXPECT_GE(Prefs::getInt("Currency"), earned);
}
