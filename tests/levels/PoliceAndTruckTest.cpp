// The police chase and the rescue truck: the police car's wake-up, catch-up, catch and
// traffic clearing; the truck kept waiting ahead; and the loading bay that takes the car the
// player spawned with and hands control to the truck.

#include "kit/RunState.h"
#include "levelplay/PlayerHandler.h"
#include "levels/PoliceCar.h"
#include "levels/RescueTruck.h"
#include "platform/physics.h"
#include "vehicle/AiDriver.h"
#include "vehicle/VehicleFixture.h"

namespace levels {
using namespace engine;

namespace {

// Checks the police chase and the rescue truck by placing cars at exact distances, stepping the
// simulation and reading back positions, flags and engine state. Chase holds its cars kinematic,
// so that what moves them is the script under test and not gravity or wheels. Its tests either
// wait out the police car's sleep or set awake by hand after its start has run. Truck covers the
// keeper that moves the truck ahead again, and the loading bay that freezes the player's car and
// switches the truck's own controls on.
class Chase : public vehicle::VehicleTest {
protected:
    /// A car held where the test puts it: kinematic, no wheels.
    vehicle::CarParts heldCar(const char* name, const char* tag, Vec3 at, bool police = false) {
        // No wheels are needed, since the tests read only the scripts' inputs, flags and
        // positions.
        vehicle::TestCarOptions options;
        options.name = name;
        options.tag = tag;
        options.position = at;
        options.withWheels = false;
        if (police)
            options.tune = [](vehicle::CarController& c) {
                // The police car carries an AI driver as well, because the catch is expected to
                // switch that driver off.
                c.object().addComponent<vehicle::AiDriver>();
                c.object().addComponent<PoliceCar>();
            };
        vehicle::CarParts p = makeCar(options);
        p.body->isKinematic = true;
        return p;
    }
    // Only for cars made with police = true; on others there is no PoliceCar component to
    // dereference.
    static PoliceCar& police(const vehicle::CarParts& p) { return *p.object().getComponent<PoliceCar>(); }
};

TEST_F(Chase, ThePoliceCarSleepsForItsFirstEightSeconds) {
    // Ahead of the player from the start, and touching a traffic car: nothing happens yet.
    vehicle::CarParts player = heldCar("Player", "Player", {1.8, 0.6, 100});
    vehicle::CarParts cop = heldCar("PoliceCar", "Untagged", {-1.8, 0.6, 130}, true);
    // The name is one that an awake police car clears, so its survival shows that the contact was
    // ignored during the sleep.
    SceneObject& traffic = createObject("TrafficCar7(Clone)");
    player.car->engineRunning = true;
    run(7.9);
    Contact touch;
    touch.object = &traffic;
    police(cop).onContactEnter(touch);
    EXPECT_TRUE(traffic.activeSelf());
    EXPECT_EQ(police(cop).chaseState, PoliceCar::kChasing);
    EXPECT_TRUE(player.car->engineRunning);
    // 7.9 + 0.2 = 8.1 s, just past the eight seconds. The police car stands at 130 against the
    // player's 100, beyond the 10 m lead that counts as a catch, so it catches as soon as it
    // wakes.
    run(0.2);
    EXPECT_TRUE(police(cop).awake);
    EXPECT_EQ(police(cop).chaseState, PoliceCar::kCaught) << "awake and 30 m ahead: the catch";
}

TEST_F(Chase, APoliceCarFallenBehindIsSetDownTenMetresBehindThePlayer) {
    struct Case {
        const char* what;
        double playerX, behind;
        double policeX, policeZFromPlayer;
        double lift;
    };
    // Both limits are strict. At 41 m behind, the car goes from z 459 to 490 and from y 0.6 to
    // 3.6; at exactly 40 m it stays. The side is the one away from the player, and a player at
    // exactly x = 2 matches neither side, so nothing moves even at 41 m.
    const Case cases[] = {
        {"player right of x = 2: set down at x = -2", 5, 41, -2, -10, 3},
        {"player left of x = 2: set down at x = +2", -3, 41, 2, -10, 3},
        {"player exactly on x = 2: left where it is", 2, 41, -1.8, -41, 0},
        {"40 m behind is close enough", 5, 40, -1.8, -40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vehicle::CarParts player = heldCar("Player", "Player", {c.playerX, 0.6, 500});
        vehicle::CarParts cop = heldCar("PoliceCar", "Untagged", {-1.8, 0.6, 500 - c.behind}, true);
        steps(1);  // its start runs first
        // Drops the calls its start has scheduled, so that awake is set by the test alone and not
        // by the timer.
        police(cop).cancelInvoke();
        police(cop).awake = true;
        police(cop).playerCar = &player.object();
        steps(1);
        const Vec3 at = cop.object().transform().position();
        EXPECT_NEAR(at.x, c.policeX, 1e-9);
        EXPECT_NEAR(at.z - 500, c.policeZFromPlayer, 1e-9);
        EXPECT_NEAR(at.y, 0.6 + c.lift, 1e-9);
        EXPECT_EQ(police(cop).chaseState, PoliceCar::kChasing);
        // Every case builds a new pair under the same names and tag, so the old pair has to be
        // gone before the next one looks for its player.
        destroy(&player.object());
        destroy(&cop.object());
        steps(1);
    }
}

TEST_F(Chase, GettingMoreThanTenMetresAheadStopsThePlayerThenThePoliceCar) {
    // The two leads sit on either side of the strict limit: 10.0 m is no catch, 10.01 m is.
    for (const double lead : {10.0, 10.01}) {
        SCOPED_TRACE("police " + std::to_string(lead) + " m ahead");
        // The flag is static and outlives the cars, so a catch in one pass would otherwise show up
        // in the next.
        kit::RunState::policeStoppedPlayer = false;
        vehicle::CarParts player = heldCar("Player", "Player", {1.8, 0.6, 500});
        vehicle::CarParts cop = heldCar("PoliceCar", "Untagged", {-1.8, 0.6, 500 + lead}, true);
        player.car->engineRunning = true;
        cop.car->engineRunning = true;
        steps(1);  // its start runs first
        police(cop).cancelInvoke();
        police(cop).awake = true;
        steps(1);
        const bool caught = lead > 10;
        EXPECT_EQ(police(cop).chaseState, caught ? PoliceCar::kCaught : PoliceCar::kChasing);
        EXPECT_EQ(player.car->engineRunning, !caught) << "the player's engine is cut in the frame of the catch";
        EXPECT_EQ(cop.object().getComponent<vehicle::AiDriver>()->enabled(), !caught);
        if (caught) {
            EXPECT_EQ(cop.car->steerInput, 1) << "left of the player, it turns right across its path";
            EXPECT_EQ(cop.car->brakeInput, 1);
            // The stored point is not the player's own position: it lies 10 m further on, 500 + 10
            // = 510.
            EXPECT_NEAR(police(cop).playerAtCatch.z, 510, 1e-9);
        }
        EXPECT_FALSE(kit::RunState::policeStoppedPlayer);
        // 0.96 s stays short of the 1 s delay and the further 0.1 s passes it, so the flag must
        // change between the two checks. Without a catch it stays false throughout.
        run(0.96);
        EXPECT_FALSE(kit::RunState::policeStoppedPlayer) << "the engine stop comes 1 s after the catch";
        run(0.1);
        EXPECT_EQ(static_cast<bool>(kit::RunState::policeStoppedPlayer), caught);
        EXPECT_EQ(cop.car->engineRunning, !caught);
        if (caught) {
            // Beyond the cut engine, the speed and rpm limits are zeroed too, so the stopped car
            // has no range left to drive in.
            EXPECT_EQ(cop.car->tuning.maxSpeed, 0);
            EXPECT_EQ(cop.car->tuning.maxEngineRpm, 0);
        }
        destroy(&player.object());
        destroy(&cop.object());
        steps(1);
    }
}

TEST_F(Chase, ThePoliceCarClearsOnlyPooledTrafficCarsOffTheRoad) {
    heldCar("Player", "Player", {1.8, 0.6, 500});
    // 20 m behind is neither far enough for a set-down (more than 40 m) nor ahead for a catch, so
    // only the contact handling acts.
    vehicle::CarParts cop = heldCar("PoliceCar", "Untagged", {-1.8, 0.6, 480}, true);
    steps(1);
    police(cop).awake = true;
    struct Case {
        const char* name;
        bool cleared;
    };
    // A name matches only as "TrafficCar", a number from 1 to 13 without a leading zero, then
    // "(Clone)". Thus 0, 14 and 07 fail, and so does a plain TrafficCar7 without the suffix.
    const Case cases[] = {
        {"TrafficCar1(Clone)", true},  {"TrafficCar7(Clone)", true},   {"TrafficCar13(Clone)", true},
        {"TrafficCar14(Clone)", false}, {"TrafficCar0(Clone)", false}, {"TrafficCar7", false},
        {"Playercar7(Clone)", false},   {"TrafficCar07(Clone)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& other = createObject(c.name);
        // The contact comes from the car's body box, a child of the pooled car.
        SceneObject& box = createObject("Body", &other);
        Contact touch;
        touch.object = &box;
        police(cop).onContactEnter(touch);
        // Clearing switches the pooled car off and does not destroy it, which is why the object
        // can still be read and is destroyed by the test.
        EXPECT_EQ(other.activeSelf(), !c.cleared);
        destroy(&other);
    }
}

// ---- The rescue truck ---------------------------------------------------------------------------

class Truck : public vehicle::VehicleTest {
protected:
    SceneObject& truck(Vec3 at, bool underGravity) {
        SceneObject& t = createObject("BigTruck02");
        t.transform().setPosition(at);
        auto* body = t.addComponent<PhysicsBody>();
        // The two flags are opposites: a truck is either held in place or falls freely, and the
        // keeper treats the two differently.
        body->isKinematic = !underGravity;
        body->useGravity = underGravity;
        return t;
    }
};

TEST_F(Truck, ThePlayerWhoPassesTheTruckByMoreThanFiftyMetresMeetsItTwoKilometresOn) {
    struct Case {
        const char* what;
        double passedBy;
        bool underGravity;
        bool moves;
        double lift;
    };
    // With the player at z 1000, a truck passed by 50.1 m stands at 949.9 and goes to 1000 + 2000
    // = 3000. Passed by exactly 50 m it stays, as the limit is strict.
    const Case cases[] = {
        {"50 m past: it stays", 50, false, false, 0},
        {"50.1 m past: 2000 m ahead, at its height while it is held", 50.1, false, true, 0},
        {"under gravity: 1 m higher, to drop onto the road", 50.1, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& player = createObject("Player");
        player.setTag("Player");
        player.transform().setPosition({1.8, 0.6, 1000});
        SceneObject& t = truck({5.4, 20, 1000 - c.passedBy}, c.underGravity);
        SceneObject& keeper = createObject("RescueTruck");
        keeper.addComponent<TruckKeeper>()->truck = &t;
        const double yBefore = t.transform().position().y;
        steps(1);
        const Vec3 at = t.transform().position();
        EXPECT_EQ(at.x, 5.4);
        EXPECT_NEAR(at.z, c.moves ? 3000 : 1000 - c.passedBy, 1e-9);
        // A truck under gravity has fallen for one step before it is moved.
        EXPECT_NEAR(at.y, yBefore + c.lift, c.underGravity ? 0.02 : 1e-9);
        for (SceneObject* o : {&player, &t, &keeper}) destroy(o);
        steps(1);
    }
}

TEST_F(Truck, TheLoadingBayTakesOnlyTheCarThePlayerSpawnedWith) {
    SceneObject& t = truck({5.4, 0.6, 300}, false);
    auto* truckCar = t.addComponent<vehicle::CarController>();
    // The truck starts with its controller, control flag and handler all off, so each one found on
    // at the end was switched on by the loader.
    truckCar->setEnabled(false);
    truckCar->canControl = false;
    auto* truckHandler = t.addComponent<levelplay::PlayerHandler>();
    truckHandler->setEnabled(false);
    SceneObject& point = createObject("InternalPoint", &t);
    point.transform().setLocalPosition({0, 1.26, -1.7});
    SceneObject& bay = createObject("TruckInternalCube", &t);
    auto* loader = bay.addComponent<TruckLoader>();
    loader->secondPlayer = &t;
    loader->internalPoint = &point;

    vehicle::TestCarOptions options;
    options.name = "Playercar5(Clone)";
    options.withWheels = false;
    options.position = {5.4, 0.6, 290};
    vehicle::CarParts car = makeCar(options);
    car.car->canControl = true;
    // The stranger shares every option except name and place, so only the spawn record can tell
    // the two cars apart.
    options.name = "Playercar6(Clone)";
    options.position = {1.8, 0.6, 290};
    vehicle::CarParts stranger = makeCar(options);

    // The same car that is taken further down is refused here: until a spawn is announced,
    // firstPlayer is empty and matches nobody.
    loader->onTriggerEnter(*car.object().getComponent<Collider>());
    EXPECT_EQ(car.object().parent(), nullptr) << "no car has spawned yet";

    auto* handler = car.object().addComponent<levelplay::PlayerHandler>();
    // The announcement is what the loader listens for; it records the handler's object as
    // firstPlayer.
    levelplay::PlayerHandler::playerSpawned(handler);
    EXPECT_EQ(loader->firstPlayer.get(), &car.object());
    loader->onTriggerEnter(*stranger.object().getComponent<Collider>());
    EXPECT_EQ(stranger.object().parent(), nullptr) << "another car passes through";
    EXPECT_FALSE(truckCar->enabled());

    loader->onTriggerEnter(*car.object().getComponent<Collider>());
    EXPECT_EQ(car.object().parent(), &point);
    // Parented with a zero offset, the car sits exactly on the internal point and rides along with
    // the truck.
    EXPECT_EQ(car.object().transform().localPosition(), Vec3{});
    // Kinematic, without gravity and with its collider off, the loaded car can neither fall out of
    // the truck nor push against it from inside.
    EXPECT_TRUE(car.body->isKinematic);
    EXPECT_FALSE(car.body->useGravity);
    EXPECT_FALSE(car.object().getComponent<Collider>()->enabled());
    EXPECT_FALSE(car.car->enabled());
    EXPECT_FALSE(car.car->canControl);
    PhysicsBody* truckBody = t.getComponent<PhysicsBody>();
    // The truck was built held and now becomes a free body, which it needs to be to drive.
    EXPECT_FALSE(truckBody->isKinematic);
    EXPECT_TRUE(truckBody->useGravity);
    EXPECT_TRUE(truckCar->enabled());
    EXPECT_TRUE(truckCar->canControl);
    EXPECT_TRUE(truckHandler->enabled());
}

}  // namespace
}  // namespace levels
