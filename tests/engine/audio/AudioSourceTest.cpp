// Audio sources in headless runs: their state follows frame time, the listener's pause
// holds every source that does not ignore it, clips load with their length.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Services.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace {

/// A clip of `seconds` of a quiet tone at 22050 Hz.
std::shared_ptr<engine::AudioClip> tone(double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 50) * 100);
    return engine::AudioClip::fromSamples("tone", 1, 22050, std::move(samples));
}

struct AudioFixture : ::testing::Test {
    engine::Engine engine;  // 60 frames per second of fixed real time
    engine::AudioSource* source(const char* name, double seconds, bool loop) {
        engine::SceneObject& o = engine::createObject(name);
        auto* s = o.addComponent<engine::AudioSource>();
        s->clip = tone(seconds);
        s->loop = loop;
        return s;
    }
};

TEST_F(AudioFixture, ANonLoopingClipStopsAtItsEnd) {
    engine::createObject("Ears").addComponent<engine::AudioListener>();
    auto* s = source("Beep", 0.5, false);
    s->play();
    engine.runFrames(29);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29.0 / 60.0, 1e-9);
    engine.runFrame();  // 30 frames: half a second
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0);
    // Through OpenAL's loopback device, not only in the engine's own bookkeeping.
    EXPECT_TRUE(engine::services().audio->hasDevice());
}

TEST_F(AudioFixture, PitchSpeedsPlaybackAndLoopsWrap) {
    auto* fast = source("Fast", 1.0, false);
    fast->pitch = 2.0;
    auto* looped = source("Loop", 0.2, true);
    fast->play();
    looped->play();
    engine.runFrames(30);
    EXPECT_FALSE(fast->isPlaying()) << "a 1 s clip at double speed lasts half a second";
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.1, 1e-9) << "two and a half loops";
    engine.runFrames(3);
    EXPECT_NEAR(looped->time(), 0.15, 1e-9);
}

TEST_F(AudioFixture, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    engine::createObject("Ears").addComponent<engine::AudioListener>();
    auto* world = source("Car", 10, false);
    auto* music = source("Soundtrack", 10, false);
    music->ignoreListenerPause = true;
    world->play();
    music->play();
    engine.runFrames(6);
    engine::AudioListener::setPause(true);
    engine.runFrames(30);
    EXPECT_TRUE(world->isPlaying()) << "a listener pause holds a source, it does not stop it";
    EXPECT_NEAR(world->time(), 0.1, 1e-9);
    EXPECT_NEAR(music->time(), 0.6, 1e-9);
    engine::AudioListener::setPause(false);
    engine.runFrames(6);
    EXPECT_NEAR(world->time(), 0.2, 1e-9);
    EXPECT_NEAR(music->time(), 0.7, 1e-9);

    // A source's own pause holds it whatever the listener does.
    world->pause();
    engine.runFrames(6);
    EXPECT_FALSE(world->isPlaying());
    EXPECT_NEAR(world->time(), 0.2, 1e-9);
    world->play();
    engine.runFrames(6);
    EXPECT_NEAR(world->time(), 0.3, 1e-9) << "play after pause goes on from there";
}

TEST_F(AudioFixture, SourcesPlayWhenEnabledAndStopWhenDisabled) {
    engine::SceneObject& o = engine::createObject("Horn");
    o.setActive(false);
    auto* s = o.addComponent<engine::AudioSource>();
    s->clip = tone(2);
    EXPECT_FALSE(s->isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s->isPlaying());
    engine.runFrames(3);
    o.setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0);
    s->playOnEnable = false;
    o.setActive(true);
    EXPECT_FALSE(s->isPlaying());
    s->clip = nullptr;
    s->play();
    EXPECT_FALSE(s->isPlaying()) << "nothing to play";
}

TEST_F(AudioFixture, FiltersAndSpatialSettingsRunThroughOpenAl) {
    engine::SceneObject& ears = engine::createObject("Ears");
    ears.addComponent<engine::AudioListener>();
    auto* s = source("Turbo", 1, true);
    s->spatialBlend = 1;
    s->transform().setPosition({30000, 0, 50000});  // far from the origin, near the listener
    ears.transform().setPosition({30000, 0, 49990});
    s->object().addComponent<engine::AudioHighPassFilter>()->cutoffFrequency = 10000;
    s->object().addComponent<engine::AudioLowPassFilter>()->cutoffFrequency = 800;
    s->play();
    engine.runFrames(10);
    EXPECT_TRUE(s->isPlaying());
    engine::AudioListener::setVolume(1.5);
    EXPECT_EQ(engine::AudioListener::volume(), 1.0);
}

TEST(AudioClips, LoadFromWavAndOggWithTheirLength) {
    engine::Engine engine;
    auto wav = engine::AudioClip::load("sounds/click.wav");
    auto ogg = engine::AudioClip::load("sounds/engine_loop.ogg");
    ASSERT_TRUE(wav && ogg);
    EXPECT_EQ(wav->channels(), 1);
    EXPECT_EQ(wav->frequency(), 22050);
    EXPECT_NEAR(wav->length(), (22050 / 12) / 22050.0, 1e-9);
    EXPECT_EQ(wav->name(), "click");
    EXPECT_NEAR(ogg->length(), 2.0, 1e-3);

    // A broken file is refused with a line in the log, not played as noise.
    auto path = std::filesystem::temp_directory_path() / "highway-broken.wav";
    std::ofstream(path, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk";
    engine::LogCapture log;
    EXPECT_EQ(engine::AudioClip::load(path.string()), nullptr);
    EXPECT_TRUE(log.contains("highway-broken.wav"));
    EXPECT_EQ(engine::AudioClip::load("sounds/none.ogg"), nullptr);
    std::filesystem::remove(path);
}

}  // namespace
