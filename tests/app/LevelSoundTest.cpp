// What a player hears of a level, mixed on OpenAL's loopback device: a busy moment (full
// throttle, a squealing skid, a crash into traffic, the music) stays under full scale at a
// sane loudness, and the crash is heard over the freeze it causes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ComponentRegistry.h"
#include "autopilot/Autopilot.h"
#include "levelplay/LevelFlow.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "support/LevelCrash.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

struct Level {
    double peak = 0;  ///< 0..1 of full scale
    double rmsDb = -200;  ///< dBFS
};

/// Peak and loudness of the recorded samples from sample frame `from` to `to`.
Level measure(size_t from, size_t to) {
    const std::vector<int16_t>& s = engine::AudioRecording::samples();
    to = std::min(to, s.size() / 2);
    Level l;
    double sum = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) {
        const double v = s[i] / 32768.0;
        l.peak = std::max(l.peak, std::fabs(v));
        sum += v * v;
    }
    if (to > from) l.rmsDb = 10 * std::log10(sum / double(2 * (to - from)) + 1e-20);
    return l;
}

size_t recordedFrames() { return engine::AudioRecording::samples().size() / 2; }

}  // namespace

TEST(LevelSound, ABusyMomentStaysUnderFullScaleAndTheCrashIsHeard) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.recordAudio = true;
    engine::Engine engine(config);
    ASSERT_TRUE(engine.loadScene(1));
    engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
    for (int i = 0; i < 600 && !levelplay::LevelFlow::instance()->run().gameStarted; ++i) engine.runFrame();
    engine.runFrames(60 * 6);  // up to speed, on the gas
    ASSERT_TRUE(engine::AudioRecording::isRecording());
    const int rate = engine::AudioRecording::sampleRate();
    ASSERT_EQ(rate, 44100);

    engine::SceneObject* car = levelplay::LevelFlow::instance()->player.get();
    ASSERT_NE(car, nullptr);
    engine::SceneObject* skid = car->findChild("All Audio Sources/Skid Sound AudioSource");
    ASSERT_NE(skid, nullptr) << "the wheels share one squeal";
    engine::AudioSource* squeal = skid->getComponent<engine::AudioSource>();
    ASSERT_NE(squeal->clip, nullptr) << "the road's tyre sound";

    const size_t steadyFrom = recordedFrames();
    engine.runFrames(60);
    const Level steady = measure(steadyFrom, recordedFrames());

    // A full squeal over the engine for half a second, then the crash into traffic.
    const size_t busyFrom = recordedFrames();
    for (int i = 0; i < 30; ++i) {
        squeal->volume = 1;
        if (!squeal->isPlaying()) squeal->play();
        engine.runFrame();
    }
    ASSERT_NE(testsupport::crashIntoTrafficAhead(engine), nullptr);
    const size_t crashFrom = recordedFrames() - static_cast<size_t>(rate / 60);  // the frame of the hit
    engine.runFrames(60);  // the game is frozen behind the revive offer, the sound goes on
    const Level crash = measure(crashFrom, crashFrom + static_cast<size_t>(0.4 * rate));
    const Level busy = measure(busyFrom, recordedFrames());
    const Level whole = measure(0, recordedFrames());

    EXPECT_LT(whole.peak, 0.9) << "headroom: the mix stays a decibel under full scale without the limiter";
    EXPECT_GT(steady.rmsDb, -40) << "driving is heard";
    EXPECT_LT(steady.rmsDb, -12);
    EXPECT_GT(busy.rmsDb, steady.rmsDb);
    EXPECT_LT(busy.rmsDb, -8) << "loud, not a wall of sound";
    // The crash freezes the game and pauses the listener in the same step; the hit is still
    // heard, louder than driving was.
    EXPECT_GT(crash.rmsDb, steady.rmsDb) << "the impact is heard, though the crash froze the game";
    EXPECT_GT(crash.peak, steady.peak);
    engine::SceneObject* music = engine::find("GamePlay Soundtrack");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->getComponent<engine::AudioSource>()->isPlaying());
}

TEST(LevelSound, OnlyARunThatAsksKeepsItsMix) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;  // headless, sound off: nobody listens
    config.sound = false;
    engine::Engine engine(config);
    ASSERT_TRUE(engine.loadScene(1));
    engine.runFrames(120);
    EXPECT_FALSE(engine::AudioRecording::isRecording());
    EXPECT_TRUE(engine::AudioRecording::samples().empty());
    EXPECT_EQ(engine::AudioRecording::wavBytes().size(), 44u) << "a valid, empty file";
}

}  // namespace app
