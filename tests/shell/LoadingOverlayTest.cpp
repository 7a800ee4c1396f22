// The loading overlay: 101 frames from empty to full whatever the time scale, the listener
// paused meanwhile, the sound setting back at the end of a scene's first loading, and the
// main menu's overlay taking itself away while a level's stays until the scene changes.

#include "shell/LoadingOverlay.h"

#include "platform/audio.h"
#include "platform/prefs.h"
#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

class Loading : public ShellTest {
protected:
    struct Overlay {
        SceneObject* object;
        Image* progress;
    };
    /// An inactive overlay laid out as the scenes lay it out: the image on child 2.
    Overlay overlay() {
        SceneObject& o = createObject("LoadingScreenNew");
        o.setActive(false);
        createObject("Background", &o);
        createObject("Label", &o);
        SceneObject& bar = createObject("Progress", &o);
        Image* image = bar.addComponent<Image>();
        image->setFillAmount(0.5f);
        o.addComponent<LoadingOverlay>();
        return {&o, image};
    }
    AudioListener* cameraListener() {
        SceneObject& camera = createObject("Camera");
        camera.setTag("MainCamera");
        return camera.addComponent<AudioListener>();
    }
};

}  // namespace

TEST_F(Loading, FillsInOneHundredAndOneFramesWithTimeAndListenerHeld) {
    Overlay o = overlay();
    o.object->setActive(true);
    int frames = 0;
    while (o.progress->fillAmount() < 1.0f && frames < 1000) {
        engine.runFrame();
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(Time::timeScale(), 0) << "play stands still behind the overlay";
            EXPECT_TRUE(AudioListener::pause());
        }
        if (frames == 100) {
            EXPECT_LT(o.progress->fillAmount(), 1.0f) << "0.9999993 after a hundred steps";
        }
    }
    EXPECT_EQ(frames, 101);
    engine.runFrames(5);
    EXPECT_EQ(o.progress->fillAmount(), 1.0f) << "the image holds at full";
}

// The overlay keeps its 101/60 s of real time whatever the frame rate, so a slow window is
// not held longer and a fast one not shorter; a hitch longer than the engine's longest frame
// counts as that long, so one slow frame never skips the overlay.
TEST_F(Loading, FillsInTheSameRealTimeAtAnyFrameRate) {
    struct Case {
        double frameSeconds;
        int frames;  // frames until full
    };
    for (const Case c : {Case{1.0 / 15, 26}, Case{1.0 / 30, 51}, Case{1.0 / 144, 243}, Case{1.0 / 7, 12}, Case{1.0 / 60, 101}}) {
        SCOPED_TRACE(c.frameSeconds);
        Overlay o = overlay();
        o.object->setActive(true);
        int frames = 0;
        while (o.progress->fillAmount() < 1.0f && frames < 1000) {
            engine.runFrame(c.frameSeconds);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_GE(frames * c.frameSeconds, 101.0 / 60 - 1e-9) << "never shorter than the overlay's course";
        destroy(o.object);
        engine.runFrame();
    }
    Overlay o = overlay();
    o.object->setActive(true);
    engine.runFrame(5.0);
    EXPECT_LT(o.progress->fillAmount(), 0.25f) << "a five-second hitch fills a third of a second's worth";
}

TEST_F(Loading, TheFirstLoadingEndsWithTheStoredSoundSetting) {
    for (int soundz : {0, 1}) {
        SCOPED_TRACE("soundz " + std::to_string(soundz));
        Prefs::setInt("soundz", soundz);
        AudioListener* listener = cameraListener();
        Overlay o = overlay();
        o.object->setActive(true);
        engine.runFrames(100);
        EXPECT_TRUE(AudioListener::pause()) << "silent while it fills";
        engine.runFrame();
        EXPECT_EQ(AudioListener::pause(), soundz == 1);
        EXPECT_EQ(listener->enabled(), soundz == 0);
        destroy(&listener->object());
        destroy(o.object);
        engine.runFrame();
    }
}

TEST_F(Loading, TheMenusOverlayHidesWhenFullAndShownAgainStaysUntilTheSceneChanges) {
    ASSERT_TRUE(engine.loadScene(0));
    // This overlay stands in for the menu's own.
    if (SceneObject* own = find("LoadingScreenNew")) {
        own->setActive(false);
        destroy(own);
    }
    Overlay o = overlay();
    o.object->setActive(true);
    engine.runFrames(101);
    EXPECT_FALSE(o.object->activeSelf()) << "the main menu's first loading takes the overlay away";
    EXPECT_FALSE(LoadingOverlay::firstLoading.get());

    // Shown again for a level load: empty, silent, and on screen until the scene goes.
    AudioListener::setPause(false);
    o.object->setActive(true);
    EXPECT_EQ(o.progress->fillAmount(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    engine.runFrames(150);
    EXPECT_EQ(o.progress->fillAmount(), 1.0f);
    EXPECT_TRUE(o.object->activeSelf());
}

TEST_F(Loading, ALevelsOverlayStaysOnWhenFull) {
    Overlay o = overlay();  // no scene 0 here: as in a level
    o.object->setActive(true);
    engine.runFrames(120);
    EXPECT_TRUE(o.object->activeSelf());
    EXPECT_FALSE(LoadingOverlay::firstLoading.get()) << "the first loading is over";
}

}  // namespace shell
