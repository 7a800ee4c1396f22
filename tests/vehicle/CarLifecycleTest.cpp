// Spawning and registering cars, the engine start, and the scene manager's bookkeeping.

#include <filesystem>

#include "VehicleFixture.h"
#include "platform/prefs.h"
#include "vehicle/Vehicles.h"
#include "vehicle/VehicleSceneManager.h"
#include "levelplay/DrivingHud.h"

namespace vehicle {
using namespace engine;

namespace {

// These tests put cars into an empty scene and check what creation, registration and the engine
// start leave behind in the car, the scene manager and the HUD. Cars come either from the template
// through Vehicles::spawn or from the fixture's makeCar. Some effects are there as soon as the
// call returns, while others need a frame or a second of run time, so the place of each runFrame()
// or run() between the checks is part of what is tested. The scene manager is reached through its
// shared instance, which holds both the list of vehicles and the active player vehicle.
class Lifecycle : public VehicleTest {
protected:
    // A small car template of the test fixtures, named relative to the game's content folder.
    TemplateRef carTemplate{
        std::filesystem::relative(HIGHWAY_VEHICLE_FIXTURES "/TestCar", engine.config().contentDir).string()};
    // A step of 0.02 s makes one second 50 physics steps; CreationSetsUpTheHighwayCar reads the
    // same value back after a car has been made.
    void SetUp() override { Time::setFixedDeltaTime(0.02); }
};

TEST_F(Lifecycle, SpawnMakesAControllableOrHeldCarWithItsEngineAsAsked) {
    // The second flag is the control flag, here off. With the other two set, the car is registered
    // and running when the call returns, so no frame is run before the checks.
    CarController* car = Vehicles::spawn(carTemplate, Vec3(0, 1, 50), Quat::identity(), true, false, true);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "TestCar(Clone)");
    EXPECT_EQ(car->transform().position(), Vec3(0, 1, 50));
    EXPECT_FALSE(car->canControl);
    EXPECT_TRUE(car->engineRunning);
    // The fuel input goes with the engine state: 1 for the running car here, 0 for the stopped one
    // below.
    EXPECT_EQ(car->fuelInput, 1.0);
    EXPECT_EQ(VehicleSceneManager::instance()->activePlayerVehicle.get(), car) << "registered at once";
    EXPECT_EQ(find("_VMXSceneManager"), &VehicleSceneManager::instance()->object());

    CarController* garage = Vehicles::spawn(carTemplate, Vec3(10, 1, 0), Quat::identity(), false, false, false);
    ASSERT_NE(garage, nullptr);
    EXPECT_FALSE(garage->engineRunning) << "the spawn's engine state wins over running at creation";
    EXPECT_EQ(garage->fuelInput, 0.0);
}

// Covers the slower way to become the player vehicle: a car spawned without registration announces
// itself, and the manager picks it up when the frame runs.
TEST_F(Lifecycle, AnUnregisteredCarBecomesThePlayerVehicleAfterTheFrameThroughItsAnnouncement) {
    VehicleSceneManager* manager = VehicleSceneManager::instance();
    ASSERT_TRUE(manager->registerFirstVehicleAsPlayer);
    std::vector<CarController*> announced;
    // Collects the announcements, so that the size check after the first frame shows the car
    // announced itself exactly once.
    CarController::playerCarSpawned.subscribe([&](CarController* c) { announced.push_back(c); });

    CarController* first = Vehicles::spawn(carTemplate, Vec3(0, 1, 0), Quat::identity(), false, false, false);
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr) << "not before the end of the frame";
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), first);
    ASSERT_EQ(announced.size(), 1u);

    CarController* ai = Vehicles::spawn(carTemplate, Vec3(5, 1, 0), Quat::identity(), false, false, false);
    // This has to be set before the frame runs, because the announcement comes with the frame;
    // afterwards the car would already have been announced and listed.
    ai->externalController = true;
    CarController* second = Vehicles::spawn(carTemplate, Vec3(10, 1, 0), Quat::identity(), false, false, false);
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), second) << "the last announcing car wins; an AI car never announces";
    // The two entries are first and second; the externally controlled car is missing from the
    // list.
    EXPECT_EQ(manager->allVehicles.size(), 2u);

    manager->registerFirstVehicleAsPlayer = false;
    // The order of the toggles matters. The first car is switched on last, so under the rule that
    // the last announcing car wins it would become the player if the flag were still set. The
    // player staying the second car therefore shows that the flag is respected, and the count of 2
    // shows that listing a car again adds no duplicate.
    second->object().setActive(false);
    second->object().setActive(true);
    first->object().setActive(false);
    first->object().setActive(true);
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), second) << "listed again but not made the player";
    EXPECT_EQ(manager->allVehicles.size(), 2u);

    // A destroyed car leaves no empty entry behind: after the frame the list has shrunk to one and
    // index 0 holds the first car.
    destroy(&second->object());
    engine.runFrame();
    EXPECT_EQ(manager->allVehicles.size(), 1u);
    EXPECT_EQ(manager->allVehicles[0].get(), first);
}

TEST_F(Lifecycle, RegisteringAndDeregisteringThePlayerVehicle) {
    // Spawned with all flags off, so the control, the running engine and the player reference
    // checked below come from the registration.
    CarController* car = Vehicles::spawn(carTemplate, Vec3(0, 1, 0), Quat::identity(), false, false, false);
    Vehicles::registerPlayerVehicle(car, true, true);
    VehicleSceneManager* manager = VehicleSceneManager::instance();
    EXPECT_EQ(manager->activePlayerVehicle.get(), car);
    EXPECT_TRUE(car->canControl);
    // The engine start takes one second, so 1.1 s is just enough to see it finished.
    run(1.1);
    EXPECT_TRUE(car->engineRunning) << "registered with its engine on, through the start sequence";
    Vehicles::deregisterPlayerVehicle();
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr);
    EXPECT_FALSE(car->canControl);
    Vehicles::deregisterPlayerVehicle();  // nothing left to deregister: only the empty reference is cleared
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr);
}

// Shows that a started sequence runs to its end whatever is asked of the engine meanwhile. Wheels
// are left out because only the engine state is read.
TEST_F(Lifecycle, TheEngineStartSequenceCannotBeCancelled) {
    CarParts parts = makeCar({.withWheels = false});
    CarController& car = *parts.car;
    // The car is brought to a known stopped state first; the start sequence is then the only thing
    // that can turn the engine on.
    car.killEngine();
    Vehicles::setEngine(&car, true);
    EXPECT_FALSE(car.engineRunning);
    run(0.5);
    Vehicles::setEngine(&car, false);
    EXPECT_FALSE(car.engineRunning);
    EXPECT_EQ(car.fuelInput, 0.0);
    // The waits add up to 0.5 + 0.52 = 1.02 s, just past the end of the one-second sequence, with
    // the stop falling in its middle.
    run(0.52);
    EXPECT_TRUE(car.engineRunning) << "the sequence's second second overrides the stop";
    EXPECT_EQ(car.fuelInput, 1.0);

    // Pressed twice within a second from off: two sequences overlap and the engine ends running.
    car.killEngine();
    car.killOrStartEngine();
    run(0.4);
    // At 0.4 s the engine is still off, so this press starts a second sequence instead of stopping
    // the car. The first ends at 1.0 s and the second at 1.4 s; the checks come at 0.4 + 1.2 = 1.6
    // s, after both.
    car.killOrStartEngine();
    run(1.2);
    EXPECT_TRUE(car.engineRunning);
}

TEST_F(Lifecycle, ControllerTypeFollowsThePreferenceOnlyWithMobileControls) {
    // A copy is changed and handed to this one car, which leaves the shared settings as they are.
    VehicleSettings keyboard = *VehicleSettings::instance();
    keyboard.controllerType = VehicleSettings::ControllerType::Keyboard;
    CarParts parts = makeCar({.withWheels = false, .tune = [&](CarController& c) { c.settingsInstance = &keyboard; }});
    const VehicleSettings& settings = parts.car->settings();
    ASSERT_EQ(settings.controllerType, VehicleSettings::ControllerType::Keyboard);
    // Stored before the load so that there is a preference to ignore; the current controller is
    // noted just before the call for comparison.
    Prefs::setInt("ControllerType", 1);
    const auto before = settings.mobileController;
    parts.car->loadControllerType();
    EXPECT_EQ(settings.mobileController, before) << "keyboard control: nothing changes";
}

TEST_F(Lifecycle, CreationSetsUpTheHighwayCar) {
    // A second of silence stands in for every engine and horn clip.
    auto clip = AudioClip::fromSamples("silence", 1, 22050, std::vector<int16_t>(22050, 0));
    // The clips are set in the tune callback because the sources are inspected right after
    // makeCar. One clip serves for all of them, which lets the horn check below compare by
    // identity.
    CarParts parts = makeCar({.tune = [&](CarController& c) {
        c.tuning.engineClipHigh = c.tuning.engineClipMed = c.tuning.engineClipLow = c.tuning.engineClipIdle = c.tuning.hornClip = clip;
    }});
    CarController& car = *parts.car;
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02);
    EXPECT_EQ(parts.body->maxAngularVelocity, 6);
    EXPECT_EQ(car.allWheels.size(), 4u);
    EXPECT_NE(car.object().findChild("All Contact Particles"), nullptr);
    EXPECT_TRUE(car.tuning.steeringHelper);
    EXPECT_FALSE(car.tuning.abs || car.tuning.tcs || car.tuning.esp || car.tuning.tractionHelper);
    // Drag and angular drag are checked as lower bounds, so a body with higher values passes too.
    EXPECT_GE(parts.body->drag, 0.1);
    EXPECT_GE(parts.body->angularDrag, 5);
    SceneObject* sounds = car.object().findChild("All Audio Sources");
    ASSERT_NE(sounds, nullptr);
    // Gives null when no child has the name; the nitrous check at the end relies on this to show
    // that its source was not created.
    auto named = [&](std::string_view name) {
        for (SceneObject* c : sounds->children())
            if (c->name() == name) return c->getComponent<AudioSource>();
        return static_cast<AudioSource*>(nullptr);
    };
    for (const char* name : {"Engine Sound High AudioSource", "Engine Sound Medium AudioSource", "Engine Sound Low AudioSource",
                             "Engine Sound Medium Off AudioSource", "Engine Sound Idle AudioSource"}) {
        AudioSource* s = named(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->isPlaying() && s->loop) << name;
    }
    EXPECT_NE(named("Engine Sound Low Off AudioSource")->getComponent<AudioLowPassFilter>(), nullptr);
    AudioSource* horn = named("Horn/Siren Sound AudioSource");
    ASSERT_NE(horn, nullptr);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_EQ(horn->spatialBlend, 0.0) << "flat";
    EXPECT_EQ(horn->clip, clip) << "no siren fitted to this car";
    // The horn follows the light flag only when a frame runs, hence the runFrame() after each
    // change.
    car.highBeamHeadLightsOn = true;
    engine.runFrame();
    EXPECT_TRUE(horn->isPlaying()) << "the high beam sounds the horn";
    car.highBeamHeadLightsOn = false;
    engine.runFrame();
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_EQ(named("NOS Sound AudioSource"), nullptr) << "no nitrous fitted";
}

TEST_F(Lifecycle, TheHudIsSwitchedWithThePlayerVehicle) {
    auto* hud = createObject("HUD").addComponent<levelplay::DrivingHud>();
    VehicleSceneManager* manager = VehicleSceneManager::instance();
    // Without this flag the test would have no reason to expect the HUD to go off when there is no
    // player vehicle.
    manager->disableUIWhenNoPlayerVehicle = true;
    engine.runFrame();
    EXPECT_EQ(hud->displayType, levelplay::DrivingHud::DisplayType::Off);
    CarController* car = Vehicles::spawn(carTemplate, Vec3(0, 1, 0), Quat::identity(), true, true, true);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, levelplay::DrivingHud::DisplayType::Full);
    // A display chosen by hand survives a frame with the same player vehicle, so the manager does
    // not force the full display every frame.
    hud->setDisplayType(levelplay::DrivingHud::DisplayType::Customization);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, levelplay::DrivingHud::DisplayType::Customization);
    // Disabling the car's component is enough to count as having no player vehicle; the car is
    // neither deregistered nor destroyed here.
    car->setEnabled(false);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, levelplay::DrivingHud::DisplayType::Off);
}

}  // namespace

}  // namespace vehicle
