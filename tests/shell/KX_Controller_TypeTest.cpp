// The steering buttons: the first-run default, what each stored choice shows, and the page
// they turn and close.

#include "platform/prefs.h"
#include "shell/KX_ButtonColors.h"
#include "shell/KX_Controller_Type.h"
#include "shell/ShellFixture.h"

using namespace engine;
using namespace shelltest;

namespace {

const Color kOwn{0.3f, 0.4f, 0.9f, 1};

class SteeringButtons : public ShellTest {
protected:
    SceneObject* page = nullptr;
    KX_Controller_Type* keypad = nullptr;
    KX_Controller_Type* tilt = nullptr;

    /// A settings page: children 0 and 1, the sheet with the buttons (2) and the next sheet (3).
    void open() {
        page = &createObject("OptionsMenu");
        createObject("Card", page);
        createObject("Heading", page);
        SceneObject& sheet = createObject("SoundAndSteering", page);
        createObject("Picture", page).setActive(false);
        keypad = &button<KX_Controller_Type>("Keypad", kOwn, &sheet);
        keypad->_controllerType = KX_Controller_Type::controllerType::keypad;
        tilt = &button<KX_Controller_Type>("Accelerometer", kOwn, &sheet);
        tilt->_controllerType = KX_Controller_Type::controllerType::accelerometer;
        engine.runFrame();
    }
};

}  // namespace

TEST_F(SteeringButtons, AFirstRunStoresButtonsAndEachChoiceShowsItself) {
    ASSERT_FALSE(Prefs::hasKey("ControllerType"));
    open();
    EXPECT_EQ(Prefs::getInt("ControllerType", -1), 0);
    EXPECT_EQ(colourOf(*keypad), kOwn);
    EXPECT_EQ(colourOf(*tilt), kx_buttons::kNotChosen);

    tilt->OnClick();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 1);
    EXPECT_EQ(colourOf(*keypad), kx_buttons::kNotChosen);
    EXPECT_EQ(colourOf(*tilt), kOwn);
    keypad->OnClick();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 0);
    EXPECT_EQ(colourOf(*keypad), kOwn);
    EXPECT_EQ(colourOf(*tilt), kx_buttons::kNotChosen);

    // A stored choice is never overwritten by a page that opens later.
    Prefs::setInt("ControllerType", 1);
    engine.clearWorld();
    open();
    EXPECT_EQ(Prefs::getInt("ControllerType"), 1);
    EXPECT_EQ(colourOf(*tilt), kOwn);
}

TEST_F(SteeringButtons, TurnAndCloseThePageTheySitOn) {
    open();
    tilt->Next();
    EXPECT_FALSE(page->child(2)->activeSelf());
    EXPECT_TRUE(page->child(3)->activeSelf());
    EXPECT_TRUE(page->activeSelf());
    keypad->Apply();
    EXPECT_FALSE(page->activeSelf());

    // A button without a page two levels up, or a page without a second sheet, does nothing.
    KX_Controller_Type& loose = button<KX_Controller_Type>("Loose", kOwn);
    loose.Next();
    loose.Apply();
    SceneObject& shortPage = createObject("ShortPage");
    KX_Controller_Type& inside = button<KX_Controller_Type>("Inside", kOwn, &createObject("Sheet", &shortPage));
    inside.Next();
    EXPECT_TRUE(shortPage.child(0)->activeSelf());
}
