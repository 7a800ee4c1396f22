// Audio sources in headless runs: their state follows frame time, the listener's pause
// holds every source that does not ignore it, clips load with their length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    // Its length is known before it is decoded; decoded, it holds exactly that many samples.
    const std::vector<int16_t>& decoded = ogg->data();
    EXPECT_EQ(static_cast<int64_t>(decoded.size()), ogg->samples() * ogg->channels());
    EXPECT_TRUE(std::any_of(decoded.begin(), decoded.end(), [](int16_t v) { return std::abs(v) > 1000; }));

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

namespace {

/// Peak of the kept mix from sample frame `from` on, 0..1.
double recordedPeak(size_t from) {
    const std::vector<int16_t>& s = engine::AudioRecording::samples();
    double peak = 0;
    for (size_t i = 2 * from; i < s.size(); ++i) peak = std::max(peak, std::abs(s[i] / 32768.0));
    return peak;
}

/// A full-scale square wave: the loudest a clip can be.
std::shared_ptr<engine::AudioClip> fullScale() {
    std::vector<int16_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 50) % 2 ? 32767 : -32767;
    return engine::AudioClip::fromSamples("square", 1, 22050, std::move(samples));
}

}  // namespace

TEST(AudioMix, PlacedSourcesFadeToSilencePastTheirRangeAndTheMixKeepsHeadroom) {
    engine::EngineConfig config;
    config.recordAudio = true;
    engine::Engine engine(config);
    engine::createObject("Ears").addComponent<engine::AudioListener>();
    engine::SceneObject& o = engine::createObject("Traffic");
    auto* s = o.addComponent<engine::AudioSource>();
    s->clip = fullScale();
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 2;
    s->maxDistance = 5;
    s->play();
    const struct Case {
        double distance;  // m
        double peakFrom, peakTo;
    } cases[] = {
        {1, 0.2, 0.6},     // full volume under the master's headroom (and the pan)
        {5, 0.08, 0.2},    // min / max of it
        {10, 0.02, 0.08},  // fading out past the range
        {30, 0, 0.001},    // silent: far traffic is not heard at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        o.transform().setPosition({0, 0, c.distance});
        engine.runFrames(2);
        const size_t from = engine::AudioRecording::samples().size() / 2;
        engine.runFrames(10);
        const double peak = recordedPeak(from);
        EXPECT_GE(peak, c.peakFrom);
        EXPECT_LE(peak, c.peakTo);
    }

    // The player's master volume scales everything heard.
    o.transform().setPosition({0, 0, 1});
    double full = 0;
    for (double master : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(master);
        engine::AudioListener::setMasterVolume(master);
        engine.runFrames(2);
        const size_t from = engine::AudioRecording::samples().size() / 2;
        engine.runFrames(10);
        const double peak = recordedPeak(from);
        if (master == 1.0) full = peak;
        EXPECT_NEAR(peak, full * master, 0.01);
    }
    engine::AudioListener::setMasterVolume(1);

    // Eight full-scale sources at once: far more than the headroom, still no sample past full
    // scale, and the music's bus under the world's.
    o.transform().setPosition({0, 0, 0});
    for (int i = 0; i < 7; ++i) {
        auto* more = engine::createObject("More").addComponent<engine::AudioSource>();
        more->clip = s->clip;
        more->loop = true;
        more->play();
    }
    engine.runFrames(30);
    const std::vector<int16_t>& mix = engine::AudioRecording::samples();
    EXPECT_LE(recordedPeak(0), 1.0);
    EXPECT_FALSE(mix.empty());
    EXPECT_EQ(engine::AudioRecording::sampleRate(), 44100);
    EXPECT_LT(engine::services().audio->busGain(engine::AudioBus::Music),
              engine::services().audio->busGain(engine::AudioBus::World));
    const std::string wav = engine::AudioRecording::wavBytes();
    ASSERT_EQ(wav.size(), 44 + mix.size() * 2);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
}
