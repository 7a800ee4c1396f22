// The car's sounds as its state moves them: the engine layers with rpm and gas, the skid
// squeal with the tyres' slip, the exhaust pops on a lift-off, a gear change and nitrous.

#include "platform/audio.h"
#include "vehicle/CarSounds.h"
#include "vehicle/VehicleFixture.h"
#include "vehicle/WheelSkidSound.h"

namespace vehicle {
using namespace engine;

namespace {

class CarSoundsTest : public VehicleTest {
protected:
    CarParts runningCar() {
        CarParts parts = makeCar();
        CarController& car = *parts.car;
        car.engineRunning = true;
        car.fuelInput = 1;
        return parts;
    }
    /// Engine sounds after a few steps at `rpm` with the gas at `gas`.
    static void holdEngine(CarController& car, double rpm, double gas) {
        car.gasInput = gas;
        car.state.minGasInput = 0;
        car.state.changingGear = false;
        car.state.cutGas = false;
        car.state.direction = 1;
        car.state.engineRpm = rpm;
        for (int i = 0; i < 3; ++i) car.sounds.engineStep(car);
    }
    static double volume(const Ref<AudioSource>& s) { return s ? s->volume : -1; }
};

}  // namespace

TEST_F(CarSoundsTest, EngineLayersRiseInPitchAndShiftToTheHighLayerWithRpm) {
    CarController& car = *runningCar().car;
    const CarSounds& s = car.sounds;
    ASSERT_TRUE(s.engineSoundHigh && s.engineSoundMed && s.engineSoundLow && s.engineSoundIdle);
    double lastPitch = 0, lastHigh = -1;
    for (double rpm : {1000.0, 2500.0, 3500.0, 5000.0, 7000.0}) {
        SCOPED_TRACE(rpm);
        holdEngine(car, rpm, 1);
        const double pitch = s.engineSoundHigh->pitch;
        EXPECT_GT(pitch, lastPitch);
        EXPECT_NEAR(pitch, mathf::lerp(car.tuning.minEngineSoundPitch, car.tuning.maxEngineSoundPitch, rpm / 7000), 1e-9);
        for (const Ref<AudioSource>* layer : {&s.engineSoundMed, &s.engineSoundLow, &s.engineSoundIdle})
            EXPECT_EQ((*layer)->pitch, pitch) << "every layer at one pitch";
        EXPECT_GE(volume(s.engineSoundHigh), lastHigh);
        lastPitch = pitch;
        lastHigh = volume(s.engineSoundHigh);
    }
    EXPECT_NEAR(volume(s.engineSoundHigh), car.tuning.maxEngineSoundVolume, 1e-9) << "the high layer is full at the limit";
    // The low layer carries the idle end and steps back up the range.
    holdEngine(car, 3500, 1);
    const double lowMid = volume(s.engineSoundLow);
    holdEngine(car, 7000, 1);
    EXPECT_LT(volume(s.engineSoundLow), lowMid);
    // The idle layer fades out as the engine speeds up.
    holdEngine(car, 1000, 1);
    const double idleLow = volume(s.engineSoundIdle);
    holdEngine(car, 5000, 1);
    EXPECT_LT(volume(s.engineSoundIdle), idleLow);
}

TEST_F(CarSoundsTest, GasMovesTheEngineBetweenItsLayersAndTheirMuffledTwins) {
    CarController& car = *runningCar().car;
    const CarSounds& s = car.sounds;
    holdEngine(car, 6000, 1);
    const double full[3] = {volume(s.engineSoundHigh), volume(s.engineSoundMed), volume(s.engineSoundLow)};
    for (double gas : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(gas);
        holdEngine(car, 6000, gas);
        const Ref<AudioSource>* on[3] = {&s.engineSoundHigh, &s.engineSoundMed, &s.engineSoundLow};
        const Ref<AudioSource>* off[3] = {&s.engineSoundHighOff, &s.engineSoundMedOff, &s.engineSoundLowOff};
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(full[i], 0);
            EXPECT_NEAR(volume(*on[i]), full[i] * gas, 1e-9);
            EXPECT_NEAR(volume(*off[i]), full[i] * (1 - gas), 1e-9);
            EXPECT_TRUE((*off[i])->getComponent<AudioLowPassFilter>()) << "the twin is the muffled layer";
        }
    }
}

TEST_F(CarSoundsTest, SkidSquealFollowsTheSlipOfTheWheelThatSlipsMost) {
    CarParts parts = runningCar();
    CarWheel& front = *parts.wheels[0];
    CarWheel& rear = *parts.wheels[3];
    ASSERT_TRUE(front.audioSource) << "the wheels share the car's skid source";
    EXPECT_EQ(front.audioSource.get(), rear.audioSource.get());
    AudioSource& squeal = *front.audioSource;
    auto clip = AudioClip::fromSamples("squeal", 1, 22050, std::vector<int16_t>(22050, 1000));
    for (CarWheel* w : parts.wheels) w->audioClip = clip;

    // Slipping at 20 m/s: the squeal fades in towards the slip's share, lower in pitch as it grows.
    rear.totalSlip = 1.0;
    front.totalSlip = 0.5;
    for (int i = 0; i < 100; ++i) {
        WheelSkidSound::step(front, 20);  // leaves the source to the rear wheel
        WheelSkidSound::step(rear, 20);
    }
    EXPECT_TRUE(squeal.isPlaying());
    EXPECT_EQ(squeal.clip, clip);
    EXPECT_NEAR(squeal.volume, 0.75, 1e-3) << "slip 1.0 is three quarters of the way from 0.25 to 1.25";
    EXPECT_NEAR(squeal.pitch, mathf::lerp(1, 0.8, squeal.volume), 1e-9);

    // A creeping car does not squeal, whatever its wheels do.
    for (int i = 0; i < 100; ++i) WheelSkidSound::step(rear, 0.9);
    EXPECT_LT(squeal.volume, 0.01);

    // Grip again: it fades out and stops.
    rear.totalSlip = front.totalSlip = 0.2;
    squeal.volume = 0.8;
    int stepsToStop = 0;
    while (squeal.isPlaying() && stepsToStop < 200) {
        WheelSkidSound::step(rear, 20);
        ++stepsToStop;
    }
    EXPECT_FALSE(squeal.isPlaying());
    EXPECT_GT(stepsToStop, 10) << "a fade, not a cut";
}

TEST_F(CarSoundsTest, ExhaustPopsOnALiftOffHighInTheRevsOnAShiftAndUnderNitrous) {
    CarController& car = *runningCar().car;
    ASSERT_FALSE(car.settings().exhaustFlameClips.empty()) << "the game ships pop clips";
    const struct Case {
        const char* what;
        double rpm, gas, boost;
        bool shifting, pops;
    } cases[] = {
        {"lift-off at 5200 rpm", 5200, 0, 1, false, true},
        {"lift-off at 5600 rpm", 5600, 0, 1, false, false},
        {"on the gas at 5200 rpm", 5200, 1, 1, false, false},
        {"a gear change high in the revs", 6000, 1, 1, true, true},
        {"a gear change low in the revs", 2500, 1, 1, true, false},
        {"nitrous", 3000, 1, 2.5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car.sounds.flameTime = 0;
        car.state.changingGear = false;
        car.sounds.frame(car);  // the gear change, if any, begins in the next frame
        car.tuning.useNitrous = c.boost > 1;
        car.state.nitrous = 100;
        car.boostInput = c.boost;
        car.gasInput = c.gas;
        car.state.minGasInput = 0;
        car.state.engineRpm = c.rpm;
        car.state.changingGear = c.shifting;
        if (AudioSource* pop = car.sounds.exhaustPopSound.get()) pop->stop();
        car.sounds.frame(car);
        EXPECT_EQ(car.sounds.exhaustPopping(car), c.pops);
        AudioSource* pop = car.sounds.exhaustPopSound.get();
        EXPECT_EQ(pop && pop->isPlaying(), c.pops);
    }
    // A lift-off pops for half a second at most; back on the gas rearms it.
    car.state.changingGear = false;
    car.sounds.flameTime = 0;
    car.boostInput = 1;
    car.gasInput = 0;
    car.state.engineRpm = 5200;
    car.sounds.frame(car);
    EXPECT_TRUE(car.sounds.exhaustPopping(car));
    car.sounds.flameTime = 0.51;  // popped for longer than half a second
    EXPECT_FALSE(car.sounds.exhaustPopping(car));
    car.gasInput = 1;
    car.sounds.frame(car);
    car.gasInput = 0;
    EXPECT_TRUE(car.sounds.exhaustPopping(car));
    // No engine, no pops.
    car.engineRunning = false;
    EXPECT_FALSE(car.sounds.exhaustPopping(car));
}

}  // namespace vehicle
