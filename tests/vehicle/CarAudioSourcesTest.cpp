// The audio-source factory: named sources under "All Audio Sources", flat or 3D, and
// one-shot sources that go when their clip ends.

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "vehicle/CarAudioSources.h"

namespace vehicle {
using namespace engine;

namespace {

// Makes four sources on one car through the factory, which puts them under a shared holder object,
// and follows them over frames of 1/60 s. The three flags closing each call are loop, play at once
// and remove when the clip ends. The sources that stay get filters at the end; the two due to
// vanish are watched through references that notice it.
TEST(CreateAudioSource, MakesNamedSourcesAndOneShotsThatEndWithTheirClip) {
    Engine engine;
    SceneObject& car = createObject("Car");
    car.transform().setPosition({5, 0, 100});
    auto clip = AudioClip::fromSamples("beep", 1, 10000, std::vector<int16_t>(5000, 100));  // 0.5 s

    AudioSource* loop = CarAudioSources::newAudioSource(car, "Wind Sound AudioSource", 1, 10, 0.3, clip, true, true, false);
    // Zero for both numbers after the name makes the source flat: its spatial blend is 0, where
    // the looping one has 1.
    AudioSource* flat = CarAudioSources::newAudioSource(car, "Horn", 0, 0, 1, clip, true, false, false);
    AudioSource* once = CarAudioSources::newAudioSource(car, "Crash Sound AudioSource", 5, 20, 1, clip, false, true, true);
    AudioSource* silent = CarAudioSources::newAudioSource(car, "Gear Shifting AudioSource", 0, 0.5, 1, nullptr, false, true, true);

    SceneObject* holder = car.findChild("All Audio Sources");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->childCount(), 4) << "one holder for all";
    EXPECT_EQ(&loop->object(), holder->findChild("Wind Sound AudioSource"));
    EXPECT_EQ(loop->transform().position(), Vec3(5, 0, 100));
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->loop);
    EXPECT_EQ(loop->volume, 0.3);
    EXPECT_EQ(loop->dopplerLevel, 0.5);
    EXPECT_EQ(loop->spatialBlend, 1.0);
    EXPECT_EQ(flat->spatialBlend, 0.0);
    EXPECT_FALSE(flat->isPlaying());
    EXPECT_TRUE(once->isPlaying());

    // A Ref turns false once its object is destroyed, where the raw pointers once and silent would
    // be left dangling.
    Ref<SceneObject> onceObject = &once->object();
    Ref<SceneObject> silentObject = &silent->object();
    engine.runFrame();
    EXPECT_FALSE(silentObject) << "no clip: gone at once";
    EXPECT_TRUE(onceObject);
    engine.runFrames(25);  // 26 frames of 1/60 s: 0.43 s
    EXPECT_TRUE(onceObject);
    // 32 frames in all, 0.53 s, just past the 0.5 s clip.
    engine.runFrames(6);
    EXPECT_FALSE(onceObject) << "gone after its 0.5 s clip";

    CarAudioSources::newLowPassFilter(loop, 3000);
    CarAudioSources::newHighPassFilter(flat, 10000, 10);
    CarAudioSources::newLowPassFilter(nullptr, 3000);  // nothing without a source
    EXPECT_EQ(loop->getComponent<AudioLowPassFilter>()->cutoffFrequency, 3000);
    EXPECT_EQ(flat->getComponent<AudioHighPassFilter>()->cutoffFrequency, 10000);
}

}  // namespace

}  // namespace vehicle
