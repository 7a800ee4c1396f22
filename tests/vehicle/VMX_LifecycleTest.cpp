// Spawning and registering cars, the engine start, and the scene manager's bookkeeping.

#include <filesystem>

#include "VehicleFixture.h"
#include "platform/prefs.h"
#include "vehicle/VMX.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_UIDashboardDisplay.h"

using namespace engine;
using namespace vehicletest;

namespace {

// Follows a car from its creation to its removal, together with the scene manager that tracks it.
// Cars come from a template through the spawn call or from the fixture's builder, and either
// become the player at once on request or announce themselves at the end of the frame. Tests must
// therefore run a frame between spawning and reading the manager's list or player, unless the
// spawn registered the car. The engine start is a timed sequence of one second, so those tests
// advance simulated time instead of single frames.
class Lifecycle : public VehicleTest {
protected:
    // A small car template of the test fixtures, named relative to the game's content folder.
    TemplateRef carTemplate{
        std::filesystem::relative(HIGHWAY_VEHICLE_FIXTURES "/TestCar", engine.config().contentDir).string()};
    void SetUp() override { Time::setFixedDeltaTime(0.02); }
};

TEST_F(Lifecycle, SpawnMakesAControllableOrHeldCarWithItsEngineAsAsked) {
    // The three flags are register as player, controllable and engine running, in that order. Here
    // the car is the player but held, and its engine runs immediately without the start sequence.
    VMX_CarControllerV3* car = VMX::SpawnVMX(carTemplate, Vec3(0, 1, 50), Quat::identity(), true, false, true);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "TestCar(Clone)");
    EXPECT_EQ(car->transform().position(), Vec3(0, 1, 50));
    EXPECT_FALSE(car->canControl);
    EXPECT_TRUE(car->engineRunning);
    EXPECT_EQ(car->fuelInput, 1.0);
    EXPECT_EQ(VMX_SceneManager::Instance()->activePlayerVehicle.get(), car) << "registered at once";
    EXPECT_EQ(find("_VMXSceneManager"), &VMX_SceneManager::Instance()->object());

    VMX_CarControllerV3* garage = VMX::SpawnVMX(carTemplate, Vec3(10, 1, 0), Quat::identity(), false, false, false);
    ASSERT_NE(garage, nullptr);
    // The stop has to be applied after the car is created, since creation alone would leave the
    // engine running.
    EXPECT_FALSE(garage->engineRunning) << "the spawn's engine state wins over running at creation";
    EXPECT_EQ(garage->fuelInput, 0.0);
}

TEST_F(Lifecycle, AnUnregisteredCarBecomesThePlayerVehicleAfterTheFrameThroughItsAnnouncement) {
    VMX_SceneManager* manager = VMX_SceneManager::Instance();
    ASSERT_TRUE(manager->registerFirstVehicleAsPlayer);
    std::vector<VMX_CarControllerV3*> announced;
    // Collects the announcements, so the test can tell a car that announced itself from one that
    // was simply assigned.
    VMX_CarControllerV3::OnVMXPlayerSpawned.subscribe([&](VMX_CarControllerV3* c) { announced.push_back(c); });

    VMX_CarControllerV3* first = VMX::SpawnVMX(carTemplate, Vec3(0, 1, 0), Quat::identity(), false, false, false);
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr) << "not before the end of the frame";
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), first);
    ASSERT_EQ(announced.size(), 1u);

    VMX_CarControllerV3* ai = VMX::SpawnVMX(carTemplate, Vec3(5, 1, 0), Quat::identity(), false, false, false);
    // Setting this after the spawn is early enough, because the announcement waits for the end of
    // the frame and looks at the flag then.
    ai->externalController = true;
    VMX_CarControllerV3* second = VMX::SpawnVMX(carTemplate, Vec3(10, 1, 0), Quat::identity(), false, false, false);
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), second) << "the last announcing car wins; an AI car never announces";
    // The AI car is left out of the list as well: only the first and second cars are counted.
    EXPECT_EQ(manager->allVehicles.size(), 2u);

    manager->registerFirstVehicleAsPlayer = false;
    second->object().setActive(false);
    second->object().setActive(true);
    // The first car is switched back on last. If an announcement still made its car the player,
    // this one would win, so finding the second car afterwards proves that the setting is obeyed.
    first->object().setActive(false);
    first->object().setActive(true);
    engine.runFrame();
    EXPECT_EQ(manager->activePlayerVehicle.get(), second) << "listed again but not made the player";
    EXPECT_EQ(manager->allVehicles.size(), 2u);

    // Removes the current player's car; after the next frame its entry is gone from the list and
    // the remaining car has moved to the front.
    destroy(&second->object());
    engine.runFrame();
    EXPECT_EQ(manager->allVehicles.size(), 1u);
    EXPECT_EQ(manager->allVehicles[0].get(), first);
}

TEST_F(Lifecycle, RegisteringAndDeregisteringThePlayerVehicle) {
    VMX_CarControllerV3* car = VMX::SpawnVMX(carTemplate, Vec3(0, 1, 0), Quat::identity(), false, false, false);
    // Unlike a spawn with the engine on, registering goes through the start sequence, so the
    // engine is only checked after 1.1 seconds.
    VMX::RegisterPlayerVehicle(car, true, true);
    VMX_SceneManager* manager = VMX_SceneManager::Instance();
    EXPECT_EQ(manager->activePlayerVehicle.get(), car);
    EXPECT_TRUE(car->canControl);
    run(1.1);
    EXPECT_TRUE(car->engineRunning) << "registered with its engine on, through the start sequence";
    // Takes control away from the car as well as clearing the manager's reference.
    VMX::DeRegisterPlayerVehicle();
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr);
    EXPECT_FALSE(car->canControl);
    VMX::DeRegisterPlayerVehicle();  // nothing left to deregister: only the empty reference is cleared
    EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr);
}

TEST_F(Lifecycle, TheEngineStartSequenceCannotBeCancelled) {
    CarParts parts = makeCar({.withWheels = false});
    VMX_CarControllerV3& car = *parts.car;
    car.KillEngine();
    VMX::SetEngine(&car, true);
    EXPECT_FALSE(car.engineRunning);
    run(0.5);
    // Comes halfway through the sequence. It sets the engine and fuel off, but the sequence is not
    // stopped and switches both on when its second is over, at 0.5 + 0.52 = 1.02 seconds.
    VMX::SetEngine(&car, false);
    EXPECT_FALSE(car.engineRunning);
    EXPECT_EQ(car.fuelInput, 0.0);
    run(0.52);
    EXPECT_TRUE(car.engineRunning) << "the sequence's second second overrides the stop";
    EXPECT_EQ(car.fuelInput, 1.0);

    // Pressed twice within a second from off: two sequences overlap and the engine ends running.
    car.KillEngine();
    car.KillOrStartEngine();
    run(0.4);
    // The engine is still off 0.4 seconds after the first press, so the toggle starts it again
    // instead of stopping it. The two sequences end at 1.0 and 1.4 seconds, both before the check
    // at 1.6.
    car.KillOrStartEngine();
    run(1.2);
    EXPECT_TRUE(car.engineRunning);
}

TEST_F(Lifecycle, ControllerTypeFollowsThePreferenceOnlyWithMobileControls) {
    // A copy, so that the shared settings keep their controller type. It is declared before the
    // car because the car holds a pointer to it.
    VMX_Settings keyboard = *VMX_Settings::Instance();
    keyboard.controllerType = VMX_Settings::ControllerType::Keyboard;
    CarParts parts = makeCar({.withWheels = false, .tune = [&](VMX_CarControllerV3& c) { c.VMXSettingsInstance = &keyboard; }});
    const VMX_Settings& settings = parts.car->VMXSettings();
    // Confirms that the car really reads the copy; otherwise the check at the end would say
    // nothing about keyboard control.
    ASSERT_EQ(settings.controllerType, VMX_Settings::ControllerType::Keyboard);
    // Stores a preference that the call below could pick up, which makes an unchanged mobile
    // controller meaningful.
    Prefs::setInt("ControllerType", 1);
    const auto before = settings.mobileController;
    parts.car->GetControllerType();
    EXPECT_EQ(settings.mobileController, before) << "keyboard control: nothing changes";
}

TEST_F(Lifecycle, CreationSetsUpTheHighwayCar) {
    // A second of silence stands in for every engine and horn clip.
    auto clip = AudioClip::fromSamples("silence", 1, 22050, std::vector<int16_t>(22050, 0));
    // The clips are assigned through the tuning hook, so they are in place when the car builds its
    // audio sources.
    CarParts parts = makeCar({.tune = [&](VMX_CarControllerV3& c) {
        c.engineClipHigh = c.engineClipMed = c.engineClipLow = c.engineClipIdle = c.hornClip = clip;
    }});
    VMX_CarControllerV3& car = *parts.car;
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02);
    EXPECT_EQ(parts.body->maxAngularVelocity, 6);
    EXPECT_EQ(car.allWheelColliders.size(), 4u);
    EXPECT_NE(car.object().findChild("All Contact Particles"), nullptr);
    EXPECT_TRUE(car.steeringHelper);
    EXPECT_FALSE(car.ABS || car.TCS || car.ESP || car.tractionHelper);
    EXPECT_GE(parts.body->drag, 0.1);
    EXPECT_GE(parts.body->angularDrag, 5);
    SceneObject* sounds = car.object().findChild("All Audio Sources");
    ASSERT_NE(sounds, nullptr);
    // Finds a source by its object's name and gives null if there is none, which the nitrous check
    // relies on. The cast is needed because both returns of the lambda must have the same type.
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
    // The horn follows the high beam flag once per frame, so a frame has to run after each change
    // before its playing state is read.
    car.highBeamHeadLightsOn = true;
    engine.runFrame();
    EXPECT_TRUE(horn->isPlaying()) << "the high beam sounds the horn";
    car.highBeamHeadLightsOn = false;
    engine.runFrame();
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_EQ(named("NOS Sound AudioSource"), nullptr) << "no nitrous fitted";
}

TEST_F(Lifecycle, TheHudIsSwitchedWithThePlayerVehicle) {
    auto* hud = createObject("HUD").addComponent<VMX_UIDashboardDisplay>();
    VMX_SceneManager* manager = VMX_SceneManager::Instance();
    manager->disableUIWhenNoPlayerVehicle = true;
    manager->activePlayerCanvas = hud;
    // With no player vehicle, the first frame alone must turn the display off.
    engine.runFrame();
    EXPECT_EQ(hud->displayType, VMX_UIDashboardDisplay::DisplayType::Off);
    VMX_CarControllerV3* car = VMX::SpawnVMX(carTemplate, Vec3(0, 1, 0), Quat::identity(), true, true, true);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, VMX_UIDashboardDisplay::DisplayType::Full);
    // The manager must not force the full display on each frame while a player is present, or this
    // choice would be lost in the next one.
    hud->SetDisplayType(VMX_UIDashboardDisplay::DisplayType::Customization);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, VMX_UIDashboardDisplay::DisplayType::Customization);
    // Disabling the component is enough: the car object still exists, yet the manager treats the
    // scene as having no player vehicle.
    car->setEnabled(false);
    engine.runFrame();
    EXPECT_EQ(hud->displayType, VMX_UIDashboardDisplay::DisplayType::Off);
}

}  // namespace
