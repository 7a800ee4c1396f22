// The sound buttons: what they show and do with the listener for each stored setting, and
// what a click stores and switches.

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "shell/SoundButton.h"
#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

const Color kOnColour{0.2f, 0.8f, 0.3f, 1};
const Color kOffColour{0.9f, 0.3f, 0.2f, 1};

class SoundButtons : public ShellTest {
protected:
    SoundButton* on = nullptr;
    SoundButton* off = nullptr;
    AudioListener* listener = nullptr;

    /// The page with both buttons opens; the chase camera hears from a child of its own.
    void open() {
        SceneObject& camera = createObject("KX_Camera");
        camera.setTag("MainCamera");
        listener = createObject("Audio Listener", &camera).addComponent<AudioListener>();
        on = &button<SoundButton>("SoundOn", kOnColour);
        on->choice = SoundButton::Choice::SoundOn;
        off = &button<SoundButton>("SoundOff", kOffColour);
        off->choice = SoundButton::Choice::SoundOff;
        engine.runFrame();
    }
};

}  // namespace

TEST_F(SoundButtons, ShowAndApplyTheStoredSetting) {
    const struct Case {
        int stored;
        bool listenerPaused;
        Color onShows, offShows;
    } cases[] = {
        {0, false, kOnColour, setting_colors::kNotChosen},
        {1, true, setting_colors::kNotChosen, kOffColour},
        {2, true, kOnColour, kOffColour},                // neither value: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("soundz " + std::to_string(c.stored));
        engine.clearWorld();
        Prefs::setInt("soundz", c.stored);
        AudioListener::setPause(c.stored == 2);
        open();
        EXPECT_EQ(AudioListener::pause(), c.listenerPaused);
        EXPECT_EQ(colourOf(*on), c.onShows);
        EXPECT_EQ(colourOf(*off), c.offShows);
        EXPECT_EQ(on->chosenColor, kOnColour) << "its own colour, taken before the first frame";
    }
}

TEST_F(SoundButtons, AClickStoresAppliesAndRecoloursBoth) {
    Prefs::setInt("soundz", 0);
    open();
    // Choosing what is chosen already writes it again and changes nothing on screen.
    on->choose();
    EXPECT_EQ(Prefs::getInt("soundz"), 0);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(colourOf(*on), kOnColour);
    EXPECT_EQ(colourOf(*off), setting_colors::kNotChosen);

    off->choose();
    EXPECT_EQ(Prefs::getInt("soundz"), 1);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FALSE(listener->enabled()) << "muted, the camera's listener is off: the music stops too";
    EXPECT_EQ(colourOf(*on), setting_colors::kNotChosen);
    EXPECT_EQ(colourOf(*off), kOffColour);

    on->getComponent<Button>()->onClick.bindings.push_back({&on->object(), "SoundButton", "OnClick", {}});
    on->getComponent<Button>()->press();  // bound the way the pages bind it
    EXPECT_EQ(Prefs::getInt("soundz"), 0);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(colourOf(*on), kOnColour);
    EXPECT_EQ(colourOf(*off), setting_colors::kNotChosen);
}

}  // namespace shell
