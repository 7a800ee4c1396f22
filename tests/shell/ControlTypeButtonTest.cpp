// The steering buttons: the first-run default, what each stored choice shows, and the page
// they turn and close.

#include "platform/input.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "shell/ControlTypeButton.h"
#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

const Color kOwn{0.3f, 0.4f, 0.9f, 1};

class SteeringButtons : public ShellTest {
protected:
    SceneObject* page = nullptr;
    ControlTypeButton* keypad = nullptr;
    ControlTypeButton* tilt = nullptr;

    /// A settings page: children 0 and 1, the sheet with the buttons (2) and the next sheet (3).
    void open() {
        page = &createObject("OptionsMenu");
        createObject("Card", page);
        createObject("Heading", page);
        SceneObject& sheet = createObject("SoundAndSteering", page);
        createObject("Picture", page).setActive(false);
        keypad = &button<ControlTypeButton>("Keypad", kOwn, &sheet);
        keypad->controllerType = ControlTypeButton::ControllerType::Keypad;
        tilt = &button<ControlTypeButton>("Accelerometer", kOwn, &sheet);
        tilt->controllerType = ControlTypeButton::ControllerType::Accelerometer;
        engine.runFrame();
    }
};

}  // namespace

TEST_F(SteeringButtons, AFirstRunStoresButtonsAndEachChoiceShowsItself) {
    ASSERT_FALSE(Prefs::hasKey("ControllerType"));
    open();
    EXPECT_EQ(Prefs::getInt("ControllerType", -1), 0);
    EXPECT_EQ(colourOf(*keypad), kOwn);
    EXPECT_EQ(colourOf(*tilt), setting_colors::kNotChosen);

    tilt->choose();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 1);
    EXPECT_EQ(colourOf(*keypad), setting_colors::kNotChosen);
    EXPECT_EQ(colourOf(*tilt), kOwn);
    keypad->choose();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 0);
    EXPECT_EQ(colourOf(*keypad), kOwn);
    EXPECT_EQ(colourOf(*tilt), setting_colors::kNotChosen);

    // A stored choice is never overwritten by a page that opens later.
    Prefs::setInt("ControllerType", 1);
    engine.clearWorld();
    open();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 1);
    EXPECT_EQ(colourOf(*tilt), kOwn);
}

TEST_F(SteeringButtons, TurnAndCloseThePageTheySitOn) {
    open();
    tilt->nextPage();
    EXPECT_FALSE(page->child(2)->activeSelf());
    EXPECT_TRUE(page->child(3)->activeSelf());
    EXPECT_TRUE(page->activeSelf());
    keypad->closePage();
    EXPECT_FALSE(page->activeSelf());

    // A button without a page two levels up, or a page without a second sheet, does nothing.
    ControlTypeButton& loose = button<ControlTypeButton>("Loose", kOwn);
    loose.nextPage();
    loose.closePage();
    SceneObject& shortPage = createObject("ShortPage");
    ControlTypeButton& inside = button<ControlTypeButton>("Inside", kOwn, &createObject("Sheet", &shortPage));
    inside.nextPage();
    EXPECT_TRUE(shortPage.child(0)->activeSelf());
}

}  // namespace shell

namespace shell {
namespace {
using namespace engine;

// A desktop engine with no tilt sensor (any machine running the tests): no tilt is offered.
TEST(SteeringButtonsWithoutATiltSensor, TheTiltButtonHidesAndAStoredTiltChoiceStaysStored) {
    app::registerGameComponents();
    testsupport::TempPrefs prefs;
    EngineConfig config;
    config.headless = false;
    config.sound = false;
    Engine engine(config);
    if (Input::hasAccelerometer()) GTEST_SKIP() << "this machine has a tilt sensor";
    Prefs::setInt("ControllerType", 1);
    SceneObject& sheet = createObject("Sheet");
    SceneObject& tilt = createObject("Accelerometer", &sheet);
    tilt.addComponent<RectTransform>();
    tilt.addComponent<Image>();
    tilt.addComponent<Button>();
    tilt.addComponent<ControlTypeButton>()->controllerType = ControlTypeButton::ControllerType::Accelerometer;
    engine.runFrame();
    EXPECT_FALSE(tilt.activeSelf());
    EXPECT_EQ(Prefs::getInt("ControllerType"), 1) << "kept for a device that can tilt";
}

}  // namespace
}  // namespace shell
