// The car's lamps: what each role lights for the car's switches and driving, how fast a
// lamp follows, the indicators' blink and tick, rear lamps facing backwards, the flare and
// the lamp material's glow.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "vehicle/CarController.h"
#include "vehicle/CarLamp.h"
#include "vehicle/LampGlow.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;
using Type = CarLamp::LightType;
using Indicators = CarController::IndicatorsOn;

namespace {

// Small cars are built from lists of these setups, the car's switches and inputs are set by hand,
// and after some frames the tests read what the lamps did to their lights, flares, projectors,
// trails and sounds. makeCar must come first, since the lookup helpers find lamps by name under
// the car it made last. Indicators share one clock and one tick source on the car, and LampGlow
// carries a light's output on to a body material. The last tests load the game's own car templates
// and check their lamps instead.
struct LampSetup {
    std::string name;
    Type type;
    Vec3 position;
    bool lensFlare = false;
    Quat rotation = Quat::identity();
};

class VehicleLights : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the engine already exists when the
    // components are registered.
    VehicleLights() { app::registerGameComponents(); }

    /// 60 frames per second, as the lamps' speed rule is stated for.
    static EngineConfig config() {
        EngineConfig c;
        c.fixedFrameTime = 1.0 / 60.0;
        return c;
    }
    Engine engine{config()};

    void SetUp() override { Time::setFixedDeltaTime(0.02); }

    /// A car body floating in place (no wheels, no gravity) with the given lamps as its
    /// children, each a light with a CarLamp; built inactive and activated at once.
    CarController& makeCar(std::initializer_list<LampSetup> lamps, double inertia = 1) {
        SceneObject& root = createObject("Car");
        // A head light looks for a separate high beam and a brake light for a park light, so the
        // root stays inactive until the whole set of lamps and their fields is in place.
        root.setActive(false);
        root.transform().setPosition({0, 1, 0});
        auto* body = root.addComponent<PhysicsBody>();
        body->useGravity = false;
        root.addComponent<BoxCollider>()->size = {1.8, 1.2, 4.2};
        auto* car = root.addComponent<CarController>();
        // A car that cannot be controlled keeps the inputs and switches a test writes to it,
        // instead of taking them from the driver.
        car->canControl = false;
        for (const LampSetup& setup : lamps) {
            SceneObject& o = createObject(setup.name, &root);
            o.transform().setLocalPositionAndRotation(setup.position, setup.rotation);
            auto* light = o.addComponent<Light>();
            light->type = setup.type == Type::HeadLight || setup.type == Type::HighBeamHeadLight ? LightType::Spot
                                                                                               : LightType::Point;
            // Starting dark gives the tests a known start: the step-by-step test counts its
            // expected values up from 0.
            light->intensity = 0;
            if (setup.lensFlare) o.addComponent<LensFlare>()->brightness = 0;
            auto* lamp = o.addComponent<CarLamp>();
            lamp->lightType = setup.type;
            lamp->inertia = inertia;
        }
        root.setActive(true);
        // The lookup helpers go through this pointer, so making a second car redirects them to it.
        car_ = car;
        return *car;
    }

    // The name must belong to a lamp of the car made last, as the result of the lookup is used
    // directly.
    Light& light(const std::string& name) { return *car_->object().findChild(name)->getComponent<Light>(); }
    CarLamp& lamp(const std::string& name) { return *car_->object().findChild(name)->getComponent<CarLamp>(); }
    double intensity(const std::string& name) { return light(name).intensity; }
    /// The lamp's pitch, degrees (positive = down).
    double pitch(const std::string& name) {
        // Euler angles are read as 0 to 360, so a lamp tilted up by 10 degrees comes back as 350
        // and is turned into -10.
        double x = car_->object().findChild(name)->transform().localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }

    void frames(int n) { engine.runFrames(n); }
    // Rounding keeps a product that lands just under a whole number from losing a frame: 0.7 s is
    // 42 frames.
    void seconds(double s) { engine.runFrames(static_cast<int64_t>(std::lround(s * 60))); }

    // Not owned. After a test destroys the car this is stale until the next makeCar.
    CarController* car_ = nullptr;
};

// The car faces along +z, so lamps at z = 2.1 are at the front and those at z = -2.1 at the rear.
const LampSetup kHeadLeft{"HeadLeft", Type::HeadLight, {-0.6, 0.7, 2.1}};
const LampSetup kHeadRight{"HeadRight", Type::HeadLight, {0.6, 0.7, 2.1}};
const LampSetup kBrake{"Brake", Type::BrakeLight, {-0.6, 0.8, -2.1}};
const LampSetup kPark{"Park", Type::ParkLight, {0.6, 0.8, -2.1}};
const LampSetup kHighBeam{"HighBeam", Type::HighBeamHeadLight, {0, 0.7, 2.1}};

// ---- Head lights ------------------------------------------------------------------------

// With no separate high beam the head lights are the high beam too: it reaches further and
// narrower and points straight ahead; the low beam points 10 degrees down.
TEST_F(VehicleLights, HeadLightsFollowTheBeamSwitches) {
    // With both switches on the high beam wins. With both off the lamp goes dark in the low beam's
    // shape, 50 m and 90 degrees, but without its tilt.
    struct Case {
        bool low, high;
        double intensity, range, spot, pitch;
    } cases[] = {
        {true, false, 0.6, 50, 90, 10},
        {true, true, 1.0, 200, 45, 0},
        {false, true, 1.0, 200, 45, 0},
        {false, false, 0.0, 50, 90, 0},
    };
    for (const Case& c : cases) {
        CarController& car = makeCar({kHeadLeft, kHeadRight});
        car.lowBeamHeadLightsOn = c.low;
        car.highBeamHeadLightsOn = c.high;
        // Two seconds are 120 frames. A lamp that closes a third of the gap per frame has
        // (2/3)^120 of it left, far below the 1e-6 tolerance.
        seconds(2);
        for (const char* name : {"HeadLeft", "HeadRight"}) {
            SCOPED_TRACE(std::string(name) + " low " + std::to_string(c.low) + " high " + std::to_string(c.high));
            EXPECT_NEAR(intensity(name), c.intensity, 1e-6);
            EXPECT_EQ(light(name).range, c.range);
            EXPECT_EQ(light(name).spotAngle, c.spot);
            EXPECT_NEAR(pitch(name), c.pitch, 1e-9);
        }
        // The low beam's pitch turns the beam down onto the road.
        if (c.low && !c.high) {
            // A beam pitched 10 degrees down has a forward y of -sin(10) = -0.174. The sign check
            // guards against a pitch that tilts the beam up.
            EXPECT_LT(light("HeadLeft").transform().forward().y, -0.17);
        }
        destroy(&car.object());
        // The frame lets the destruction take effect, so the next case does not share the scene
        // with the old car.
        frames(1);
    }
}

TEST_F(VehicleLights, ReleasingTheHighBeamReturnsToTheLowBeam) {
    CarController& car = makeCar({kHeadLeft});
    car.lowBeamHeadLightsOn = true;
    car.highBeamHeadLightsOn = true;
    seconds(2);
    ASSERT_NEAR(intensity("HeadLeft"), 1.0, 1e-6);
    car.highBeamHeadLightsOn = false;
    // One frame closes a third of the 0.4 between the beams, which leaves about 0.867: neither a
    // jump to the low beam nor no change.
    frames(1);
    EXPECT_LT(intensity("HeadLeft"), 1.0) << "on its way down";
    EXPECT_GT(intensity("HeadLeft"), 0.6);
    seconds(2);
    EXPECT_NEAR(intensity("HeadLeft"), 0.6, 1e-6);
    EXPECT_EQ(light("HeadLeft").range, 50);
    EXPECT_EQ(light("HeadLeft").spotAngle, 90);
    EXPECT_NEAR(pitch("HeadLeft"), 10, 1e-9);
}

// A high beam lamp on the same car takes that role over. The head light then ignores the high beam
// switch and keeps its 0.6 and 50 m, while the other lamp gets the 200 m reach and the 45 degree
// cone.
TEST_F(VehicleLights, ASeparateHighBeamLeavesTheHeadLightsAsLowBeams) {
    CarController& car = makeCar({kHeadLeft, kHighBeam});
    car.lowBeamHeadLightsOn = true;
    car.highBeamHeadLightsOn = true;
    seconds(2);
    EXPECT_TRUE(lamp("HeadLeft").highBeamLightFound);
    EXPECT_NEAR(intensity("HeadLeft"), 0.6, 1e-6);
    EXPECT_EQ(light("HeadLeft").range, 50);
    EXPECT_NEAR(pitch("HeadLeft"), 0, 1e-9) << "only a head light that is also the high beam is pitched";
    EXPECT_NEAR(intensity("HighBeam"), 1.0, 1e-6);
    EXPECT_EQ(light("HighBeam").range, 200);
    EXPECT_EQ(light("HighBeam").spotAngle, 45);

    // The low beam switch stays on, so this shows that it does not feed the separate high beam.
    car.highBeamHeadLightsOn = false;
    seconds(2);
    EXPECT_NEAR(intensity("HighBeam"), 0.0, 1e-6);
}

// ---- Brake, park and reverse lights ----------------------------------------------------

// Without a park light the brake lights are the tail lights too while the low beams are on.
TEST_F(VehicleLights, BrakeLightsByBrakeInputTailLightsAndParkLight) {
    // A brake input of 0.05 is too slight to light the brake lamp and 0.1 is enough. The 0.25 tail
    // light comes from the low beams; it sits on the brake lamp when the car has no park light and
    // moves to the park light when there is one, leaving the brake lamp dark until the car brakes.
    struct Case {
        bool withPark, low;
        double brake;
        double brakeLight, parkLight;
    } cases[] = {
        {false, true, 0.0, 0.25, 0},  {false, true, 0.05, 0.25, 0}, {false, true, 0.1, 1.0, 0},
        {false, false, 0.05, 0.0, 0}, {false, false, 0.5, 1.0, 0},  {true, true, 0.0, 0.0, 0.25},
        {true, true, 0.5, 1.0, 0.25}, {true, false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CarController& car = c.withPark ? makeCar({kBrake, kPark}) : makeCar({kBrake});
        // Brakes count above the highway's minimum speed; this car stands still.
        car.tuning.minimumSpeed = -1;
        car.lowBeamHeadLightsOn = c.low;
        car.brakeInput = c.brake;
        seconds(2);
        SCOPED_TRACE("park " + std::to_string(c.withPark) + " low " + std::to_string(c.low) + " brake " +
                     std::to_string(c.brake));
        EXPECT_NEAR(intensity("Brake"), c.brakeLight, 1e-6);
        // The lamp finds out for itself whether the car has a park light; the different brake lamp
        // results above rest on this flag.
        EXPECT_EQ(lamp("Brake").parkLightFound, c.withPark);
        if (c.withPark) {
            EXPECT_NEAR(intensity("Park"), c.parkLight, 1e-6);
        }
        destroy(&car.object());
        frames(1);
    }
}

TEST_F(VehicleLights, ReverseLightsShineWhileReversing) {
    CarController& car = makeCar({{"Reverse", Type::ReverseLight, {0.3, 0.8, -2.1}}});
    car.setEnabled(false);  // the gearbox would pick its own direction
    // The lamp takes the direction from the car's state, so it keeps working while the controller
    // itself is switched off.
    car.state.direction = -1;
    seconds(2);
    EXPECT_NEAR(intensity("Reverse"), 1.0, 1e-6);
    car.state.direction = 0;
    seconds(2);
    EXPECT_NEAR(intensity("Reverse"), 0.0, 1e-6) << "neutral is not reverse";
}

// At 60 frames per second and inertia 1 a lamp closes a third of what remains each frame;
// half the inertia, a sixth.
TEST_F(VehicleLights, ALampClosesAFixedShareOfTheDistanceEachFrame) {
    for (double inertia : {1.0, 0.5}) {
        CarController& car = makeCar({kPark}, inertia);
        car.lowBeamHeadLightsOn = true;
        // At inertia 1 the park light's 0.25 is approached as 0.0833, then 0.1389; at inertia 0.5
        // the share is a sixth and the first frame gives 0.0417.
        const double share = inertia / 3;
        double expected = 0;
        frames(1);  // the lamp's first frame sets it up and takes the first step
        expected += (0.25 - expected) * share;
        EXPECT_NEAR(intensity("Park"), expected, 1e-9) << inertia;
        // Checking several frames in a row tells a share of the remaining distance from a fixed
        // step per frame, which would agree on the first frame alone.
        for (int i = 0; i < 3; ++i) {
            frames(1);
            expected += (0.25 - expected) * share;
            EXPECT_NEAR(intensity("Park"), expected, 1e-9) << inertia << " frame " << i + 2;
        }
        destroy(&car.object());
        frames(1);
    }
}

// ---- Indicators -------------------------------------------------------------------------

class IndicatorLamps : public VehicleLights {
protected:
    // The order is relied on by index: 0 and 2 are the left side, 1 and 3 the right, and the lit
    // arrays of a trace use the same places.
    static constexpr const char* kNames[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    CarController& makeIndicatorCar() {
        // A quick lamp (it reaches its target within a frame) shows the blink pattern plainly.
        return makeCar({{"FrontLeft", Type::Indicator, {-0.8, 0.7, 2.1}},
                        {"FrontRight", Type::Indicator, {0.8, 0.7, 2.1}},
                        {"RearLeft", Type::Indicator, {-0.8, 0.8, -2.1}},
                        {"RearRight", Type::Indicator, {0.8, 0.8, -2.1}}},
                       10);
    }
    // Null until the lamps have had their first frame, in which they make the source.
    AudioSource* tick() {
        SceneObject* o = car_->object().findChild("All Audio Sources/Indicator Sound AudioSource");
        return o ? o->getComponent<AudioSource>() : nullptr;
    }
    /// Runs `n` frames and records, per frame, which lamps were lit and whether a tick started.
    struct Trace {
        // One entry per frame, with the lamps in the order of kNames.
        std::vector<std::array<bool, 4>> lit;
        std::vector<double> ticksAt;  ///< game seconds since the trace started
    };
    // Needs the tick source to exist, so a frame must have run since the car was made. A tick
    // counts when the source goes from silent to playing, so a sound that lasts several frames
    // counts once and one already playing at the start does not count.
    Trace record(int n) {
        Trace t;
        bool wasPlaying = tick()->isPlaying();
        for (int i = 0; i < n; ++i) {
            frames(1);
            std::array<bool, 4> on{};
            // Halfway between dark and full separates the two states clearly, because these lamps
            // switch within a frame.
            for (size_t k = 0; k < 4; ++k) on[k] = intensity(kNames[k]) > 0.5;
            t.lit.push_back(on);
            const bool playing = tick()->isPlaying();
            // Frame i has finished when i + 1 frames of game time have passed, so a tick in the
            // first frame is stamped 1/60 s.
            if (playing && !wasPlaying) t.ticksAt.push_back((i + 1) / 60.0);
            wasPlaying = playing;
        }
        return t;
    }
};

TEST_F(IndicatorLamps, OneSideBlinksHalfASecondOnAndOffWithOneTickPerSecond) {
    CarController& car = makeIndicatorCar();
    frames(1);
    ASSERT_NE(tick(), nullptr) << "the lamps make the car's tick source";
    car.indicatorsOn = Indicators::Right;
    // The period starts together with the trace, which is what lets the frame numbers below stand
    // for places in the blink.
    car.indicatorTimer = 0;
    // 170 frames are 2.83 s. They hold three lit halves of 30 frames, which makes 90, and three
    // period starts; a fourth tick would not come before frame 180.
    const Trace t = record(170);
    int litFront = 0, litRear = 0;
    for (size_t i = 0; i < t.lit.size(); ++i) {
        EXPECT_FALSE(t.lit[i][0] || t.lit[i][2]) << "the left side stays dark, frame " << i;
        litFront += t.lit[i][1];
        litRear += t.lit[i][3];
    }
    // Lit for half of each second (the lamps share the car's clock, so the lamp that
    // restarts it may be a frame apart from the others).
    EXPECT_NEAR(litFront, 90, 4);
    EXPECT_NEAR(litRear, 90, 4);
    // Lit in the first half of each second, dark in the second.
    EXPECT_TRUE(t.lit[10][1]);
    // Frame 40 is about 0.68 s into the period, well inside the dark half; 10, 70 and 100 sit just
    // as far from a change, so a frame of difference between lamps does not matter.
    EXPECT_FALSE(t.lit[40][1]);
    EXPECT_TRUE(t.lit[70][1]);
    EXPECT_FALSE(t.lit[100][1]);
    ASSERT_EQ(t.ticksAt.size(), 3u) << "one tick at the start of each second";
    EXPECT_NEAR(t.ticksAt[1] - t.ticksAt[0], 1.0, 0.05);
    EXPECT_NEAR(t.ticksAt[2] - t.ticksAt[1], 1.0, 0.05);

    // Off darkens every lamp and restarts the period: switched on again, it starts lit.
    seconds(0.7);
    // By now 170 + 42 frames have passed, about 3.53 s, which falls in a dark half. If the clock
    // simply ran on, the lamps would start dark when switched on again below.
    car.indicatorsOn = Indicators::Off;
    frames(1);
    EXPECT_EQ(car.indicatorTimer, 0);
    for (const char* n : kNames) EXPECT_LT(intensity(n), 0.5) << n;
    car.indicatorsOn = Indicators::Left;
    const Trace again = record(20);
    EXPECT_TRUE(again.lit[0][0] && again.lit[0][2]) << "lit from the first frame";
    EXPECT_FALSE(again.lit[0][1] || again.lit[0][3]);
    ASSERT_FALSE(again.ticksAt.empty());
    // The tick belongs to the start of the new period; 0.05 s leaves room for about three frames.
    EXPECT_LT(again.ticksAt[0], 0.05);
}

TEST_F(IndicatorLamps, HazardLightsBlinkOnBothSides) {
    CarController& car = makeIndicatorCar();
    car.indicatorsOn = Indicators::All;
    car.indicatorTimer = 0;
    // The lamps make the tick source in this frame, and record needs it. It also uses up 1/60 s of
    // the period, so the trace's frames 10 and 40 fall at 0.2 s and 0.7 s.
    frames(1);
    const Trace t = record(60);
    EXPECT_EQ(t.lit[10], (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(t.lit[40], (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(IndicatorLamps, TheCarHasOneTickSourceForAllItsIndicators) {
    makeIndicatorCar();
    frames(1);
    SceneObject* sources = car_->object().findChild("All Audio Sources");
    ASSERT_NE(sources, nullptr);
    int ticks = 0;
    // The four lamps each look for the source under this name, so a lamp that failed to find the
    // existing one would show up here as a second child.
    for (SceneObject* o : sources->children()) ticks += o->name() == "Indicator Sound AudioSource";
    EXPECT_EQ(ticks, 1);
    AudioSource* source = tick();
    EXPECT_EQ(source->minDistance, 1);
    EXPECT_EQ(source->maxDistance, 3);
    // A looping sound would go on playing through the period, and the tick has to start afresh
    // with each one.
    EXPECT_FALSE(source->loop);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NE(source->clip, nullptr) << "the kit's indicator clip";
    // Sharing the car's source is what keeps four lamps from ticking over each other.
    for (const char* n : kNames) EXPECT_EQ(lamp(n).indicatorSound.get(), source) << n;
}

// ---- Set-up -----------------------------------------------------------------------------

TEST_F(VehicleLights, RearLampsAreTurnedToFaceBackwards) {
    const Quat back = Quat::euler(0, 180, 0);
    // The side is decided by the lamp's position along z, with 0 counted as rear. A lamp facing
    // the wrong way is turned round and one facing the right way is left alone, so a rear lamp
    // already turned back must not be flipped to the front.
    struct Case {
        const char* name;
        Vec3 position;
        Quat rotation;
        Quat expected;
    } cases[] = {
        {"RearFacingForwards", {0.5, 0.8, -2.0}, Quat::identity(), back},
        {"RearOnTheCentre", {0.5, 0.8, 0.0}, Quat::identity(), back},
        {"RearAlreadyBackwards", {0.5, 0.8, -2.0}, back, back},
        {"FrontFacingBackwards", {0.5, 0.7, 2.0}, back, Quat::identity()},
        {"FrontFacingForwards", {0.5, 0.7, 2.0}, Quat::identity(), Quat::identity()},
    };
    for (const Case& c : cases) {
        makeCar({{c.name, Type::External, c.position, false, c.rotation}});
        frames(1);
        const Quat q = car_->object().findChild(c.name)->transform().localRotation();
        // The angle is compared, not the components, because q and -q are the same rotation.
        EXPECT_NEAR(angleBetween(q, c.expected), 0, 1e-6) << c.name;
        destroy(&car_->object());
        frames(1);
    }
}

TEST_F(VehicleLights, ALampSwitchesItsLightOnAndRendersItAsTheKitSays) {
    for (bool perVertex : {true, false}) {
        VehicleSettings kit;
        kit.useLightsAsVertexLights = perVertex;
        makeCar({kPark});
        // The settings go in before the lamp's first frame, because that is when it sets itself up
        // and chooses the render mode.
        lamp("Park").settingsInstance = &kit;
        // Switched off beforehand, so that finding it on afterwards shows the lamp did it.
        light("Park").setEnabled(false);
        frames(1);
        EXPECT_TRUE(light("Park").enabled());
        EXPECT_EQ(lamp("Park").carController.get(), car_);
        EXPECT_EQ(light("Park").renderMode, perVertex ? LightRenderMode::ForceVertex : LightRenderMode::ForcePixel);
        // The car refers to this pass's kit, so it has to go before the pass ends.
        destroy(&car_->object());
        frames(1);
    }
}

// The headlight pattern on the road follows its lamp: coloured by the light, longer and
// narrower as the beam reaches further, off with the light.
TEST_F(VehicleLights, TheProjectorFollowsItsHeadLight) {
    VehicleSettings kit;
    kit.useLightProjectorForLightingEffect = true;
    kit.projectorIgnoreLayer = 1 << 3;
    CarController& car = makeCar({kHeadLeft});
    SceneObject& lampObject = *car.object().findChild("HeadLeft");
    // The projector is added before the first frame, so the lamp finds it on its own object while
    // setting up.
    auto* projector = lampObject.addComponent<Projector>();
    auto original = std::make_shared<Material>();
    // Kept for comparison: the lamp recolours the projector's material, and a material shared with
    // other projectors must not change with it.
    projector->material = original;
    lamp("HeadLeft").settingsInstance = &kit;
    light("HeadLeft").color = {1, 0.9, 0.8};
    car.lowBeamHeadLightsOn = true;
    seconds(2);
    ASSERT_EQ(lamp("HeadLeft").projector.get(), projector);
    EXPECT_NE(projector->material, original) << "its own copy of the material";
    EXPECT_EQ(projector->ignoreLayers, 1u << 3);
    EXPECT_TRUE(projector->enabled());
    // The colour is the light's colour times its intensity times a half: red is 1 * 0.6 * 0.5 =
    // 0.3 and green 0.9 * 0.6 * 0.5 = 0.27.
    EXPECT_NEAR(projector->material->color.r, 0.6 * 0.5, 1e-6);
    EXPECT_NEAR(projector->material->color.g, 0.9 * 0.6 * 0.5, 1e-6);
    EXPECT_NEAR(projector->farClipPlane, 10, 1e-9) << "a 50 m beam";
    EXPECT_NEAR(projector->fieldOfView, 40, 1e-9);

    car.highBeamHeadLightsOn = true;
    seconds(2);
    // Both beams put the far plane at a fifth of the light's range: 50 / 5 = 10 and 200 / 5 = 40.
    EXPECT_NEAR(projector->farClipPlane, 40, 1e-9) << "a 200 m beam";
    EXPECT_NEAR(projector->fieldOfView, 30, 1e-9);

    // The lamp switches its light on at set-up but does not force it back on later, so the
    // projector can follow it off even though the beam switches are still on.
    light("HeadLeft").setEnabled(false);
    frames(1);
    EXPECT_FALSE(projector->enabled());
}

TEST_F(VehicleLights, ATrailShowsOnlyWhileItsLampIsLit) {
    CarController& car = makeCar({kBrake});
    // This car stands still and brakes count above the minimum speed, so a limit below zero is
    // needed for the brake input to light the lamp.
    car.tuning.minimumSpeed = -1;
    SceneObject& trailObject = createObject("Trail", car.object().findChild("Brake"));
    auto* trail = trailObject.addComponent<TrailRenderer>();
    // The lamp picks up the trail below it in this first frame, so the trail has to be in place by
    // then.
    frames(1);
    EXPECT_EQ(lamp("Brake").trailRenderer.get(), trail);
    EXPECT_FALSE(trail->enabled()) << "dark lamp, no trail";
    car.brakeInput = 0.5;
    seconds(1);
    EXPECT_TRUE(trail->enabled());
    car.brakeInput = 0;
    // A lamp that closes a third of the gap per frame may still hold about 3e-11 of its light
    // after 60 frames. The trail has to be off by then, so it cannot wait for an intensity of
    // exactly zero.
    seconds(1);
    EXPECT_FALSE(trail->enabled());
}

// ---- Flares -----------------------------------------------------------------------------

TEST_F(VehicleLights, FlareFactorByDistanceAndAngle) {
    // The tabled factors fit brightness * (4 / distance) * (100 - 1.11 * angle) / 100 / 3. At 4 m
    // and 1 degree that is 0.9889 / 3 = 0.32963, at 8 m half of it, and at 90 degrees 0.001 / 3 =
    // 0.000333. At 135 degrees the angle term is negative, and the result is held at 0.
    struct Case {
        double distance, angle, brightness, factor;
    } cases[] = {
        {4, 1, 1, 0.32963}, {4, 90, 1, 0.000333}, {4, 1, 2, 0.65927}, {8, 1, 1, 0.16482},
        // Behind the lamp the rule would go below zero: no flare there.
        {4, 135, 1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CarLamp::flareFactor(c.distance, c.angle, c.brightness), c.factor, 1e-5)
            << c.distance << " m, " << c.angle << " degrees";
}

TEST_F(VehicleLights, TheFlareFollowsTheCameraAndTheLampsIntensity) {
    SceneObject& cam = createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    // Both lamps sit at the front and face forwards, so the camera ahead of the car looks into
    // them.
    CarController& car = makeCar({{"Flared", Type::ParkLight, {0, 0.8, 2.0}, true}, {"Plain", Type::ParkLight, {1, 0.8, 2.0}}});
    car.lowBeamHeadLightsOn = true;
    // Worked out once; the car has no gravity and no wheels, so the lamp stays at this point for
    // the whole test.
    const Vec3 lampAt = car.transform().position() + Vec3{0, 0.8, 2.0};
    // 4 m ahead of the lamp, 1 degree off its axis.
    auto place = [&](double degrees, double metres) {
        // The forward vector is turned about the vertical axis and scaled, which puts the camera
        // the given number of degrees off the lamp's axis at the given distance.
        cam.transform().setPosition(lampAt + Quat::euler(0, degrees, 0) * Vec3{0, 0, metres});
    };
    place(1, 4);
    seconds(2);
    LensFlare& flare = *car.object().findChild("Flared")->getComponent<LensFlare>();
    EXPECT_NEAR(lamp("Flared").finalFlareBrightness, 0.32963, 1e-4);
    // The flare is scaled by the lamp's light: 0.32963 times the park light's 0.25 is about 0.082.
    EXPECT_NEAR(flare.brightness, 0.32963 * intensity("Flared"), 1e-4);
    EXPECT_EQ(flare.color, light("Flared").color);

    place(0, 4);  // exactly on the axis: the factor is kept
    frames(1);
    EXPECT_NEAR(lamp("Flared").finalFlareBrightness, 0.32963, 1e-4);
    // The factor divides by the distance, so a camera at the lamp has no usable value and the last
    // one stays.
    place(0, 0);  // at the lamp itself: kept as well, never infinite
    frames(1);
    EXPECT_NEAR(lamp("Flared").finalFlareBrightness, 0.32963, 1e-4);
    EXPECT_TRUE(std::isfinite(flare.brightness));

    place(90, 4);
    frames(1);
    EXPECT_NEAR(lamp("Flared").finalFlareBrightness, 0.000333, 1e-5);

    cam.setActive(false);  // no camera: the flare stays as it was
    frames(1);
    // The camera was last at 90 degrees, where the flare is almost dark. Moving it back to 1
    // degree would make the flare about a thousand times brighter if the lamp still followed it,
    // so an unchanged value is a clear result.
    const double before = flare.brightness;
    place(1, 4);
    frames(2);
    EXPECT_EQ(flare.brightness, before);

    // A lamp without a flare of its own is given one that stays dark.
    LensFlare* added = car.object().findChild("Plain")->getComponent<LensFlare>();
    ASSERT_NE(added, nullptr);
    // The park light is lit at this point, so the added flare is dark by choice and not because
    // the lamp is.
    EXPECT_EQ(added->brightness, 0);
    EXPECT_EQ(added->fadeSpeed, 20);
}

// ---- Lamp glow --------------------------------------------------------------------------

class GlowingLamps : public VehicleLights {
protected:
    /// A body renderer with a paint and a lamp material (the lamp's own, lit) and a lamp
    /// light on a child, with a LampGlow glowing material 1.
    LampGlow& makeGlowingCar(bool noTexture, double multiplier, bool litLamp = true) {
        CarController& car = makeCar({kPark});
        SceneObject& bodyObject = createObject("Body", &car.object());
        bodyObject.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
        renderer_ = bodyObject.addComponent<MeshRenderer>();
        shared_ = std::make_shared<Material>();
        // The lit flag decides whether the material has an emission colour, and with it whether
        // LampGlow can work at all.
        shared_->lit = litLamp;
        renderer_->materials = {std::make_shared<Material>(), shared_};
        light("Park").color = {1, 0.1, 0.05};
        SceneObject& lampObject = *car.object().findChild("Park");
        // The lamp is switched off while the glow is added, so LampGlow has its renderer and
        // material index before it becomes active.
        lampObject.setActive(false);
        auto* glow = lampObject.addComponent<LampGlow>();
        glow->lightRenderer = renderer_;
        glow->materialIndex = 1;
        glow->noTexture = noTexture;
        glow->multiplier = multiplier;
        lampObject.setActive(true);
        // With the low beams on, the park light settles at 0.25, the intensity the expected
        // colours are worked out from.
        car.lowBeamHeadLightsOn = true;
        return *glow;
    }
    MeshRenderer* renderer_ = nullptr;
    // The material as it was handed to the renderer, kept so a test can tell it from the copy that
    // glows.
    std::shared_ptr<Material> shared_;
};

TEST_F(GlowingLamps, TheLampMaterialGlowsWithTheLight) {
    // With a texture the glow is white times intensity times multiplier. Without one the light's
    // own colour tints it: green is 0.1 * 0.25 = 0.025, and a multiplier of 2 makes it 0.05.
    struct Case {
        bool noTexture;
        double multiplier;
        Color expected;  // at the park light's 0.25
    } cases[] = {
        {false, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
        {true, 1, {0.25f, 0.025f, 0.0125f, 0.25f}},
        {true, 2, {0.5f, 0.05f, 0.025f, 0.5f}},
    };
    for (const Case& c : cases) {
        LampGlow& glow = makeGlowingCar(c.noTexture, c.multiplier);
        seconds(3);
        ASSERT_TRUE(glow.enabled());
        // Fetched after the frames have run, because by then LampGlow has put its own copy in the
        // renderer's slot.
        std::shared_ptr<Material> own = renderer_->sharedMaterialAt(1);
        EXPECT_NE(own, shared_) << "the renderer's own copy glows";
        EXPECT_FALSE(shared_->emissionEnabled);
        EXPECT_TRUE(own->isKeywordEnabled("_EMISSION"));
        const Color e = own->getColor("_EmissionColor");
        EXPECT_NEAR(e.r, c.expected.r, 1e-4) << c.noTexture << " x" << c.multiplier;
        EXPECT_NEAR(e.g, c.expected.g, 1e-4);
        EXPECT_NEAR(e.b, c.expected.b, 1e-4);

        // The light's intensity is left as it was; being disabled is enough to turn the glow
        // black.
        light("Park").setEnabled(false);
        frames(1);
        EXPECT_EQ(own->getColor("_EmissionColor"), Color::black()) << "dark while the light is off";
        destroy(&car_->object());
        frames(1);
    }
}

TEST_F(GlowingLamps, AMaterialThatCannotGlowIsLeftAlone) {
    // The multiplier and the light are the same as in a case that glows, so the unlit material is
    // the one thing that can stop it.
    LampGlow& glow = makeGlowingCar(false, 1, false);
    seconds(1);
    EXPECT_FALSE(glow.enabled()) << "an unlit material has no emission colour";
    EXPECT_EQ(renderer_->sharedMaterialAt(1)->emissionColor, Color::black());
}

}  // namespace

// ---- The game's cars --------------------------------------------------------------------

namespace {

// Each driveable car carries its lamps at the model's lamp places, one role per lamp, the
// head and brake lights making the model's lamp materials glow.
TEST_F(VehicleLights, EveryDriveableCarHasItsLampsWithTheirRoles) {
    std::vector<std::string> cars{"BigTruck02", "PoliceCar", "OpponentCar", "BombCar"};
    for (int i = 1; i <= 13; ++i) cars.push_back("Playercar" + std::to_string(i));
    // Lamps are matched to a role by the start of their name. The glowing material is an index
    // into the body renderer's material list.
    const struct {
        const char* prefix;
        Type type;
        int glowingMaterial;  // -1: none
    } roles[] = {{"HeadLight", Type::HeadLight, 2},
                 {"BrakeLight", Type::BrakeLight, 3},
                 {"ReverseLight", Type::ReverseLight, -1},
                 {"Indicator", Type::Indicator, -1}};
    for (const std::string& name : cars) {
        SceneObject* car = instantiate(TemplateRef{"templates/" + name}, Vec3(0, 1, 0), Quat::identity());
        ASSERT_NE(car, nullptr) << name;
        std::vector<Light*> lights;
        // The flag includes lights on inactive objects, so a lamp that is switched off in the
        // template is still counted.
        car->getComponentsInChildren(lights, true);
        // The exhaust's flash is no lamp.
        std::erase_if(lights, [](const Light* l) { return l->name() == "FlameLight"; });
        // Two head, two brake and two reverse lamps and four indicators make ten.
        EXPECT_EQ(lights.size(), 10u) << name;
        std::map<Type, int> count;
        for (Light* l : lights) {
            SCOPED_TRACE(name + "/" + std::string(l->name()));
            auto* lamp = l->getComponent<CarLamp>();
            ASSERT_NE(lamp, nullptr);
            auto* glow = l->getComponent<LampGlow>();
            for (const auto& r : roles) {
                // Searching backwards from position 0 can match only at the very start, so this is
                // a starts-with test.
                if (l->name().rfind(r.prefix, 0) != 0) continue;
                EXPECT_EQ(lamp->lightType, r.type);
                ++count[r.type];
                if (r.glowingMaterial < 0) {
                    EXPECT_EQ(glow, nullptr);
                    EXPECT_NE(l->getComponent<LensFlare>(), nullptr) << "a small lamp shows by its flare";
                } else {
                    ASSERT_NE(glow, nullptr);
                    EXPECT_EQ(glow->materialIndex, r.glowingMaterial);
                    ASSERT_NE(glow->lightRenderer.get(), nullptr);
                    // The index must lie inside the renderer's list; a count equal to the index
                    // would already be one too few.
                    EXPECT_GT(glow->lightRenderer->materialCount(), r.glowingMaterial);
                }
            }
        }
        // The expected counts add up to the ten lights checked above, so a lamp whose name fits no
        // role leaves one of them short.
        for (const auto& r : roles) EXPECT_EQ(count[r.type], r.type == Type::Indicator ? 4 : 2) << name << " " << r.prefix;
        destroy(car);
        frames(1);
    }
}

TEST_F(VehicleLights, APlayerCarByNightShowsGlowingHeadAndTailLamps) {
    SceneObject* o = instantiate(TemplateRef{"templates/Playercar1"}, Vec3(0, 1, 0), Quat::identity());
    ASSERT_NE(o, nullptr);
    auto* car = o->getComponent<CarController>();
    car->lowBeamHeadLightsOn = true;
    seconds(2);
    auto* body = o->findChild("Chassis/Body")->getComponent<MeshRenderer>();
    // Slots 2 and 3 are the head and brake lamp materials, the same places the role table above
    // gives them.
    const Color head = body->sharedMaterialAt(2)->getColor("_EmissionColor");
    const Color tail = body->sharedMaterialAt(3)->getColor("_EmissionColor");
    EXPECT_NEAR(head.r, 0.6, 1e-3);
    EXPECT_NEAR(head.g, 0.6, 1e-3);
    EXPECT_NEAR(tail.r, 0.5, 1e-3) << "a tail light's 0.25, doubled";
    // Red without green shows that the tail lamp's glow takes the light's colour, whereas the head
    // lamp's is equal in both.
    EXPECT_LT(tail.g, 0.05);
    EXPECT_EQ(body->sharedMaterialAt(0)->getColor("_EmissionColor"), Color::black()) << "the paint does not glow";
    // The low beams light the road, per pixel, pointing down.
    Light& left = *o->findChild("HeadLightLeft")->getComponent<Light>();
    EXPECT_NEAR(left.intensity, 0.6, 1e-6);
    EXPECT_LT(left.transform().forward().y, 0);
    // A light with an empty culling mask would reach no layer and leave the road dark whatever its
    // intensity.
    EXPECT_NE(left.cullingMask, 0u);
}

}  // namespace

}  // namespace vehicle
