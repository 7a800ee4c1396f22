// The click of a menu button: heard only with sound on and a main camera, also over a
// paused game (the pause menu and the results), and only after the button's own operations
// have run.

#include "kit/HighwaySettings.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/ButtonClickSound.h"
#include "shell/SoundButton.h"
#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

class ButtonClick : public ShellTest {
protected:
    /// The click's source, once one was made.
    static AudioSource* clickSource() {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        SceneObject* holder = kit && kit->buttonClickAudioClip ? find(kit->buttonClickAudioClip->name()) : nullptr;
        return holder ? holder->getComponent<AudioSource>() : nullptr;
    }
};

}  // namespace

TEST_F(ButtonClick, PlaysOnlyWhenSoundIsOnAndCanBeHeard) {
    ASSERT_NE(kit::HighwaySettings::instance()->buttonClickAudioClip, nullptr) << "the kit ships a click";
    const struct Case {
        const char* what;
        int soundz;
        bool camera, listenerPaused, plays;
    } cases[] = {
        {"sound on", 0, true, false, true},
        {"muted", 1, true, false, false},
        {"no main camera", 0, false, false, false},
        {"over a paused game", 0, true, true, true},
        {"muted and paused", 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.clearWorld();
        Prefs::setInt("soundz", c.soundz);
        AudioListener::setPause(c.listenerPaused);
        if (c.camera) createObject("KX_Camera").setTag("MainCamera");
        ButtonClickSound& click = button<ButtonClickSound>("OptionsButton", Color::white());
        engine.runFrame();
        click.getComponent<Button>()->press();
        AudioSource* source = clickSource();
        EXPECT_EQ(source && source->isPlaying(), c.plays);
        if (source) {
            EXPECT_TRUE(source->ignoreListenerPause);
            EXPECT_TRUE(source->ignoreListenerVolume);
        }
    }
    AudioListener::setPause(false);
}

TEST_F(ButtonClick, FollowsWhatTheButtonsOwnOperationDidToTheSound) {
    // The sound buttons of the options page click too: switching sound on is heard, switching
    // it off is not, because the button's operation runs before its click is tried.
    const struct Case {
        SoundButton::Choice type;
        int soundzBefore;
        bool plays;
    } cases[] = {{SoundButton::Choice::SoundOn, 1, true}, {SoundButton::Choice::SoundOff, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plays ? "sound on" : "sound off");
        engine.clearWorld();
        Prefs::setInt("soundz", c.soundzBefore);
        AudioListener::setPause(c.soundzBefore == 1);
        createObject("KX_Camera").setTag("MainCamera");
        SoundButton& sound = button<SoundButton>("SoundButton", Color::white());
        sound.choice = c.type;
        sound.object().addComponent<ButtonClickSound>();
        sound.getComponent<Button>()->onClick.bindings.push_back({&sound.object(), "SoundButton", "OnClick", {}});
        engine.runFrame();
        sound.getComponent<Button>()->press();
        AudioSource* source = clickSource();
        EXPECT_EQ(source && source->isPlaying(), c.plays);
    }
    AudioListener::setPause(false);
}

}  // namespace shell
