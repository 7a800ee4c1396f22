// The exhaust: smoke by speed and gas, the flame and flash of a lift-off high in the revs
// (as every gear change under full gas makes one), the blue nitrous flame, and nothing with
// the engine off.

#include "vehicle/VehicleFixture.h"
#include "platform/window.h"
#include "visuals/Exhaust.h"

namespace visuals {
using namespace engine;

namespace {

// Tests step the car one frame at a time and compare the exhaust with the car's state after each
// step, so car and pipe must share one world. The pipe hangs below the car's root.
class Exhausts : public vehicle::VehicleTest {
protected:
    // Drawing has to be running before the exhaust is watched, because a run that draws no frames
    // shows neither smoke nor flame. The road gives the driven wheels something to pull against.
    Exhausts() {
        Window::startHeadlessDrawing(64, 64);
        flatRoad();
    }

    /// A car with one pipe from the game's exhaust template.
    Exhaust& carWithExhaust(const std::function<void(vehicle::CarController&)>& tune = {}) {
        // The car is kept in the fixture because only the exhaust is returned, and the tests still
        // need the car for its inputs and state.
        parts = makeCar({.tune = tune});
        SceneObject* pipe = instantiate(TemplateRef{"templates/Exhaust"}, &parts.object());
        EXPECT_NE(pipe, nullptr);
        Exhaust* exhaust = pipe->getComponent<Exhaust>();
        EXPECT_NE(exhaust, nullptr);
        EXPECT_NE(exhaust->flame.get(), nullptr);
        // The flame is expected straight from the template, but the light is checked only after a
        // frame has run.
        steps(1);
        EXPECT_NE(exhaust->flameLight.get(), nullptr) << "the flash is the light below the flame";
        return *exhaust;
    }

    // Filled by carWithExhaust; its pointers are null until then, so that call comes first in each
    // test.
    vehicle::CarParts parts;
};

TEST_F(Exhausts, EveryGearChangeHighInTheRevsPopsAShortFlame) {
    Exhaust& exhaust = carWithExhaust([](vehicle::CarController& car) { car.tuning.useExhaustFlame = true; });
    vehicle::CarController& car = *parts.car;
    car.gasInput = 1;
    int gearChanges = 0, changesInWindow = 0;
    bool wasChanging = false;
    double burnt = 0, longest = 0;
    // 500 frames of 0.02 s are 10 s of game time.
    for (int i = 0; i < 500; ++i) {
        steps(1);
        const bool changing = car.state.changingGear;
        const double rpm = car.state.engineRpm;
        // A gear change lasts over several frames, so only the frame where it begins is counted.
        if (changing && !wasChanging) {
            ++gearChanges;
            // Only a change that begins between 5000 and 5500 rpm must pop. One at 4800 rpm raises
            // gearChanges but not changesInWindow.
            if (rpm >= 5000 && rpm <= 5500) {
                ++changesInWindow;
                EXPECT_TRUE(exhaust.isBurning()) << "the gas cut of a gear change at " << rpm << " rpm";
            }
        }
        wasChanging = changing;
        // The gas input stays at 1 throughout, so the only lift-off here is the gas cut of a gear
        // change.
        if (exhaust.isBurning()) {
            EXPECT_TRUE(changing) << "with the gas held there is no flame";
            EXPECT_GE(rpm, 5000);
            EXPECT_LE(rpm, 5500);
            EXPECT_TRUE(exhaust.flame->emissionEnabled);
            const Light& flash = *exhaust.flameLight.get();
            EXPECT_TRUE(flash.enabled());
            // The flash may vary in brightness, but between a quarter of 3 and the whole: 0.75 to
            // 3.
            EXPECT_GE(flash.intensity, 3 * 0.25);
            EXPECT_LE(flash.intensity, 3.0);
            EXPECT_EQ(flash.color, exhaust.flameColor);
            burnt += 0.02;
            // burnt goes back to zero on each dark frame, so longest holds the longest unbroken
            // burn and not the sum of all flames.
            longest = std::max(longest, burnt);
        } else {
            burnt = 0;
            EXPECT_FALSE(exhaust.flame->emissionEnabled);
            EXPECT_FALSE(exhaust.flameLight->enabled());
        }
    }
    // Without this minimum the next check could pass as 0 == 0 in a run that never reached the
    // window.
    EXPECT_GE(changesInWindow, 2) << "of " << gearChanges << " gear changes";
    EXPECT_EQ(exhaust.pops(), changesInWindow) << "one pop per gear change in the window";
    // Time is counted in whole frames, so one extra frame of 0.02 s is allowed: 26 frames at most.
    // The 1e-9 absorbs the rounding from adding up 0.02.
    EXPECT_LE(longest, 0.5 + 0.02 + 1e-9) << "a lift-off flame burns half a second at most";
}

TEST_F(Exhausts, WithoutTheFlameSettingAGearChangeStaysDark) {
    // No tune function is passed, so this also holds the flame setting's default to off.
    Exhaust& exhaust = carWithExhaust();
    parts.car->gasInput = 1;
    run(8);
    EXPECT_EQ(exhaust.pops(), 0);
}

TEST_F(Exhausts, NitrousBurnsBlueForAsLongAsItIsHeld) {
    Exhaust& exhaust = carWithExhaust([](vehicle::CarController& car) { car.tuning.useNitrous = true; });
    vehicle::CarController& car = *parts.car;
    car.gasInput = 1;
    car.boostInput = 2.5;
    int burning = 0, gearChanges = 0;
    bool wasBoosted = false, wasChanging = false;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        // A gear change cuts the gas, and with it the nitrous, from a point inside the frame:
        // the frames where that flips are left out.
        const bool boosted = car.effectiveBoost() >= 1.5;
        const bool steady = boosted == wasBoosted && car.state.changingGear == wasChanging;
        if (car.state.changingGear && !wasChanging) ++gearChanges;
        // Both values are stored before the skip below. Otherwise one flip would make every later
        // frame look unsteady until the value flipped back.
        wasBoosted = boosted;
        wasChanging = car.state.changingGear;
        if (!steady) continue;
        EXPECT_EQ(exhaust.isBurning(), boosted) << "frame " << i;
        if (!boosted) continue;
        ++burning;
        EXPECT_EQ(exhaust.flame->startColor, exhaust.boostFlameColor);
        EXPECT_EQ(exhaust.flameLight->color, exhaust.boostFlameColor);
    }
    // Skipped and unboosted frames prove nothing about the blue flame, so more than 100 of the 150
    // must have checked it.
    EXPECT_GT(burning, 100);
    // Each gear change can split the burn once, so two changes allow three flames at most.
    EXPECT_LE(exhaust.pops(), 1 + gearChanges) << "one flame for each stretch of nitrous";
}

TEST_F(Exhausts, SmokeFollowsSpeedAndGasAndStopsWithTheEngine) {
    Exhaust& exhaust = carWithExhaust();
    vehicle::CarController& car = *parts.car;
    const ParticleSystem& smoke = *exhaust.particle.get();
    steps(10);
    ASSERT_TRUE(car.engineRunning);
    EXPECT_TRUE(smoke.emissionEnabled) << "idling";

    car.gasInput = 1;
    // These count how often each case was reached; the checks after the loop fail if one never
    // was.
    int idle = 0, gas = 0, fast = 0;
    bool wasChanging = false;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        // The gas comes back from a point inside the frame once a gear is in; those frames are left out.
        const bool steady = car.state.changingGear == wasChanging;
        wasChanging = car.state.changingGear;
        if (!steady) continue;
        // From 50 km/h up there is no smoke whatever the gas, so the rate and size checks are
        // passed over.
        if (car.state.speed >= 50) {
            ++fast;
            EXPECT_FALSE(smoke.emissionEnabled) << car.state.speed << " km/h";
            continue;
        }
        EXPECT_TRUE(smoke.emissionEnabled);
        // The gas input stays at 1, so the thin smoke is reached only through the gas the car
        // really applies, which a gear change cuts.
        const bool thick = car.effectiveGas() > 0.35;
        ++(thick ? gas : idle);
        EXPECT_EQ(smoke.emissionRate, thick ? exhaust.maxEmission : exhaust.minEmission);
        EXPECT_EQ(smoke.startSize, thick ? exhaust.maxSize : exhaust.minSize);
        EXPECT_EQ(smoke.startSpeed, thick ? exhaust.maxSpeed : exhaust.minSpeed);
    }
    EXPECT_GT(idle, 0) << "a gear change lifts off";
    EXPECT_GT(gas, 0);
    EXPECT_GT(fast, 0);

    car.gasInput = 0;
    car.killEngine();
    steps(2);
    EXPECT_FALSE(smoke.emissionEnabled);
    EXPECT_FALSE(exhaust.isBurning());
    EXPECT_FALSE(exhaust.flameLight->enabled());
}

}  // namespace
}  // namespace visuals
