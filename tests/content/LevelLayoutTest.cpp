// The shared level layout as a player meets it: the pause menu hides the whole HUD, its
// options page works from its own buttons (sound, steering, picture quality), and a crash
// in a level with the revive offer opens the revive panel.

#include <gtest/gtest.h>

#include <string>

#include "levelplay/LevelFlow.h"
#include "levelplay/PauseMenu.h"
#include "levelplay/PlayerHandler.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "shell/SettingColors.h"
#include "support/LevelCrash.h"
#include "support/TempPrefs.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSettings.h"

using namespace engine;

namespace {

// Plays real levels with the game's own components and works the pause menu by pressing its
// buttons in code. A test normally calls play(), then openOptions(), then click() with paths under
// the pause canvas, and compares the stored preferences, the engine's state and the button
// colours. Preferences are temporary, while the steering layout is put back by the destructor.
class LevelLayout : public ::testing::Test {
protected:
    LevelLayout() { app::registerGameComponents(); }
    ~LevelLayout() override {
        // The vehicle settings are shared by the whole process.
        if (vehicle::VehicleSettings::instance()) vehicle::VehicleSettings::instance()->mobileController = savedLayout_;
    }
    // Declared before the engine, so it is built first and destroyed last: the engine's whole life
    // falls within the temporary preferences.
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};
    // Read while the fixture is being built, before a test can click another layout. It needs the
    // settings instance to exist by then.
    vehicle::VehicleSettings::MobileController savedLayout_ = vehicle::VehicleSettings::instance()->mobileController;

    /// Loads a level and runs it until the player has the car.
    void play(int level) {
        // A failed ASSERT here returns from play() only; the calling test carries on.
        ASSERT_TRUE(engine.loadScene(level));
        for (int i = 0; i < 600 && !flow().run().gameStarted; ++i) engine.runFrame();
        ASSERT_TRUE(flow().run().gameStarted);
    }
    // Looked up on each call and dereferenced unchecked, so it is for use once a level has loaded.
    static levelplay::LevelFlow& flow() { return *levelplay::LevelFlow::instance(); }
    static SceneObject& hud() { return *find("KX_GameplayCanvas"); }
    static levelplay::PauseMenu& menu() { return *findObjectOfType<levelplay::PauseMenu>(); }
    /// Clicks a button under the pause menu's canvas, by its path there.
    static void click(const std::string& path) {
        SceneObject* o = find("KX_PauseMenu Canvas")->findChild(path);
        ASSERT_NE(o, nullptr) << path;
        // press() is called directly rather than through a pointer, so this check stands in for
        // the player being able to see the button.
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        o->getComponent<Button>()->press();
    }
    static Color colour(const std::string& path) {
        SceneObject* o = find("KX_PauseMenu Canvas")->findChild(path);
        const Image* image = o ? o->getComponent<Image>() : nullptr;
        // A missing button or image is reported here and gives a clear colour, so the test goes on
        // instead of dereferencing null.
        EXPECT_NE(image, nullptr) << path;
        return image ? image->color : Color::clear();
    }
    // Starts from a running level with the HUD showing, and leaves the game paused on the options
    // page.
    void openOptions() {
        hud().findChild("PauseButton")->getComponent<Button>()->press();
        click("PausedButtons/OptionsButton");
        engine.runFrame();  // the page's buttons colour themselves before their first frame
    }
};

constexpr const char* kPage = "OptionsMenu_PP/Card/General";
// Its meaning depends on the row: in the sound row orange marks the chosen button, in the quality
// row the ones not chosen.
const Color kOrange{1.0f, 0.72f, 0.1f, 1};

}  // namespace

TEST_F(LevelLayout, ThePauseMenuHidesTheTimePanelOfATimeAttackLevel) {
    play(1);
    SceneObject* time = hud().findChild("TimeSlot/TimePanel");
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->activeInHierarchy()) << "level 1 races the clock";

    hud().findChild("PauseButton")->getComponent<Button>()->press();
    engine.runFrames(30);  // the dashboard shows its panels again every frame
    EXPECT_TRUE(menu().pausedMenu->activeSelf());
    EXPECT_FALSE(time->activeInHierarchy());
    // The first kPausedHudChildren children are the ones checked, so the order of the HUD's
    // children matters here.
    for (int i = 0; i < levelplay::LevelFlow::kPausedHudChildren; ++i)
        EXPECT_FALSE(hud().child(i)->activeInHierarchy()) << hud().child(i)->name();

    click("PausedButtons/ResumeButton");
    engine.runFrame();
    EXPECT_TRUE(time->activeInHierarchy());
}

TEST_F(LevelLayout, TheOptionsPageShowsAndChangesTheSound) {
    // The stored value runs backwards: 1 is muted and 0 is sound on. It is set before the level
    // loads, so the level starts muted.
    Prefs::setInt("soundz", 1);
    play(12);
    openOptions();
    EXPECT_FALSE(menu().pausedButtons->activeSelf());
    EXPECT_TRUE(menu().optionsMenuWithEffects->activeSelf()) << "the kit uses picture effects";
    EXPECT_FALSE(menu().optionsMenu->activeSelf());
    EXPECT_EQ(colour(std::string(kPage) + "/SoundRow/SoundOff"), kOrange);
    EXPECT_EQ(colour(std::string(kPage) + "/SoundRow/SoundOn"), shell::setting_colors::kNotChosen);
    EXPECT_TRUE(AudioListener::pause());

    // The chase camera hears the world from a child of its own.
    AudioListener* listener = findWithTag("MainCamera")->getComponentInChildren<AudioListener>();
    ASSERT_NE(listener, nullptr);
    click(std::string(kPage) + "/SoundRow/SoundOn");
    EXPECT_EQ(Prefs::getInt("soundz"), 0);
    // The pause menu is still open here, so the sound returns on the click and does not wait for
    // the game to resume.
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(colour(std::string(kPage) + "/SoundRow/SoundOn"), kOrange);
    EXPECT_EQ(colour(std::string(kPage) + "/SoundRow/SoundOff"), shell::setting_colors::kNotChosen);
    click(std::string(kPage) + "/SoundRow/SoundOff");
    EXPECT_EQ(Prefs::getInt("soundz"), 1);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FALSE(listener->enabled()) << "muted, the music stops too";

    click(std::string(kPage) + "/DoneButton");
    EXPECT_FALSE(menu().optionsMenuWithEffects->activeSelf());
    EXPECT_TRUE(menu().pausedButtons->activeSelf());
    click("PausedButtons/ResumeButton");
    EXPECT_EQ(Time::timeScale(), 1);
    // Resuming restores the time scale but must not undo the player's mute.
    EXPECT_TRUE(AudioListener::pause()) << "resumed muted";
}

// Each row picks a layout, checks the preference and the shared settings straight after the click,
// then resumes for a frame to see the arrow hide or return. No scene is loaded in between, so the
// one pointer to the arrow serves both rows.
TEST_F(LevelLayout, TiltChosenDuringALevelSteersTheLiveCarAtOnce) {
    play(12);
    SceneObject* left = hud().findChild("DrivingControls/LeftButton");
    ASSERT_NE(left, nullptr);
    openOptions();
    const struct {
        const char* button;
        int stored;
        vehicle::VehicleSettings::MobileController layout;
        bool arrowsShown;
    } cases[] = {{"Tilt", 1, vehicle::VehicleSettings::MobileController::Gyro, false},
                 {"Keypad", 0, vehicle::VehicleSettings::MobileController::TouchScreen, true}};
    for (const auto& c : cases) {
        click(std::string(kPage) + "/SteeringRow/" + c.button);
        EXPECT_EQ(Prefs::getInt("ControllerType"), c.stored) << c.button;
        EXPECT_EQ(vehicle::VehicleSettings::instance()->mobileController, c.layout) << c.button;
        click(std::string(kPage) + "/DoneButton");
        click("PausedButtons/ResumeButton");
        engine.runFrame();
        EXPECT_EQ(left->activeSelf(), c.arrowsShown) << c.button;
        // The next row's click needs the page open again.
        openOptions();
    }
}

TEST_F(LevelLayout, TheOptionsPageSetsTheQualityAndSwitchesTheRealTimeLight) {
    play(12);
    openOptions();
    const std::string row = std::string(kPage) + "/QualityRow/";
    EXPECT_EQ(colour(row + "Medium"), shell::setting_colors::kOn) << "a game starts at medium quality";
    const char* const levels[] = {"Low", "Medium", "High", "VeryHigh", "Ultra", "Extreme"};
    // Each number is an index into levels and differs from the one before, starting from Medium at
    // 1, so every click is a real change. For 5, Extreme is clicked, the quality level and the
    // preference become 5, and Extreme alone turns kOn while the other five are orange.
    for (int level : {5, 0, 3, 1}) {
        click(row + levels[level]);
        engine.runFrame();
        EXPECT_EQ(Quality::level(), level) << levels[level];
        EXPECT_EQ(Prefs::getInt("QualityLevel"), level) << levels[level] << " is kept for the next start";
        for (const char* other : levels)
            EXPECT_EQ(colour(row + other), other == std::string(levels[level]) ? shell::setting_colors::kOn : kOrange)
                << levels[level] << " chosen, " << other << " shown";
    }

    SceneObject* light = find("KX_DirectionalLight_RT");
    // The light cannot be found until the switch is clicked, so it is looked up afresh afterwards
    // instead of through this null pointer.
    ASSERT_EQ(light, nullptr) << "the kit's default leaves the high-quality lights off";
    click(std::string(kPage) + "/EffectsRow/HQLights");
    EXPECT_EQ(Prefs::getInt("HQLights"), 1);
    EXPECT_NE(find("KX_DirectionalLight_RT"), nullptr);
    EXPECT_EQ(colour(std::string(kPage) + "/EffectsRow/HQLights"), shell::setting_colors::kOn);

    click(std::string(kPage) + "/DoneButton");
    EXPECT_TRUE(menu().pausedButtons->activeSelf());
    EXPECT_FALSE(menu().optionsMenuWithEffects->activeSelf());
}

// The panel has two pages: child 0 makes the offer with its watch and decline buttons, child 1
// holds the resume button. Both stay hidden during play, and the crash may open only the first.
TEST_F(LevelLayout, ACrashInLevelOneOpensTheReviveOffer) {
    play(1);
    SceneObject* panel = find("RewardedVideoPanel");
    ASSERT_NE(panel, nullptr);
    // Asserted before the pages are reached by index.
    ASSERT_EQ(panel->childCount(), 2);
    EXPECT_FALSE(panel->child(0)->activeSelf()) << "nothing shown during play";
    EXPECT_FALSE(panel->child(1)->activeSelf());

    SceneObject* hit = testsupport::crashIntoTrafficAhead(engine);
    ASSERT_NE(hit, nullptr);
    SceneObject& other = *hit;
    EXPECT_TRUE(panel->child(0)->activeSelf()) << "the offer";
    EXPECT_FALSE(panel->child(1)->activeSelf());
    // The offer stops both the clock and the sound while it waits for an answer.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FALSE(other.activeSelf()) << "the car that was hit leaves the road";
    EXPECT_NE(panel->child(0)->findChild("Card/WatchButton"), nullptr);
    EXPECT_NE(panel->child(0)->findChild("Card/DeclineButton"), nullptr);
    // The second page is still hidden at this point; only the presence of its button is checked.
    EXPECT_NE(panel->child(1)->findChild("Card/ResumeButton"), nullptr);
}
