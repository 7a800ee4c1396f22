/*
 * Checks the enter, stay and exit callbacks of triggers and solid contacts. Recorder components
 * attached to the objects count the callbacks and log names in order, while the tests step the
 * engine, move or remove one side and compare the counts. Callbacks arrive during stepping, so
 * counts are read after steps, and exact counts also catch duplicated or missing events. Recorder
 * pointers live only as long as their object, which decides whose log can be read after a destroy.
 */
#include "PhysicsFixture.h"

namespace physics_test {

using TriggerTest = PhysicsFixture;
using ContactTest = PhysicsFixture;

// A body sliding through a static trigger: enter once, stay every step inside, exit once.
TEST_F(TriggerTest, EnterStayExitAsABodyPassesThrough) {
    // The gate spans z = 9.5 to 10.5 and the car reaches 0.5 m each way, so they overlap while the
    // car's centre is between 9 and 11. At 10 m/s that is from 0.9 s to 1.1 s, well inside the 2 s
    // run.
    BoxCollider& gate = triggerBox("Gate", {0, 0, 10}, {4, 4, 1});
    auto* gateLog = gate.object().addComponent<Recorder>();
    PhysicsBody& car = bodyBox("Car", {0, 0, 0}, {1, 1, 1});
    auto* carLog = car.object().addComponent<Recorder>();
    car.useGravity = false;
    car.setVelocity({0, 0, 10});
    seconds(2.0);
    EXPECT_EQ(gateLog->triggerEnter, 1);
    EXPECT_EQ(gateLog->triggerExit, 1);
    EXPECT_EQ(carLog->triggerEnter, 1);
    EXPECT_EQ(carLog->triggerExit, 1);
    // Inside for (1 m + 1 m) / 10 m/s = 0.2 s = 10 steps, the entering one excluded.
    EXPECT_NEAR(gateLog->triggerStay, 9, 2);
    // Both sides are told of the same overlap, so their counts must match exactly even though the
    // number itself has a tolerance for the steps at the edges.
    EXPECT_EQ(gateLog->triggerStay, carLog->triggerStay);
    EXPECT_EQ(carLog->log.front(), "enter:Gate");
    EXPECT_EQ(gateLog->log.front(), "enter:Car");
}

TEST_F(TriggerTest, TwoStaticCollidersNeverMeetAndLayersCanBeIgnored) {
    BoxCollider& zone = triggerBox("Zone", {0, 0, 0}, {4, 4, 4});
    auto* zoneLog = zone.object().addComponent<Recorder>();
    // The pillar sits inside the zone throughout. The single entry in the final log shows that
    // this pair, both without a body, is not reported.
    staticBox("Pillar", {0, 0, 0}, {1, 1, 1});
    PhysicsBody& ghost = bodyBox("Ghost", {0, 0, 0}, {1, 1, 1});
    ghost.useGravity = false;
    ghost.object().setLayer(8);
    zone.object().setLayer(9);
    Physics::ignoreLayerCollision(8, 9);
    steps(3);
    EXPECT_EQ(zoneLog->triggerEnter, 0);
    // Passing false lets the layers meet again. The ghost has not moved, so the enter must come
    // from an overlap that already existed when the rule changed.
    Physics::ignoreLayerCollision(8, 9, false);
    steps(3);
    EXPECT_EQ(zoneLog->triggerEnter, 1);
    EXPECT_EQ(zoneLog->log, std::vector<std::string>{"enter:Ghost"});
}

TEST_F(TriggerTest, ProjectLayerMatrixIsLoaded) {
    // The test sets no pair itself, so the answers come from the settings the engine starts with.
    // Asking in both orders checks that the matrix is symmetric, and the false pair below rules
    // out one that ignores everything.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(layerFromName("Traffic"), layerFromName("Road")));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(layerFromName("Road"), layerFromName("Traffic")));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(layerFromName("Player"), layerFromName("Road")));
}

TEST_F(TriggerTest, KinematicBodyTriggersTooAndTriggersOfOneBodyIgnoreIt) {
    BoxCollider& zone = triggerBox("Zone", {0, 0, 0}, {2, 2, 2});
    auto* zoneLog = zone.object().addComponent<Recorder>();
    PhysicsBody& truck = bodyBox("Truck", {10, 0, 0}, {1, 1, 1});
    truck.isKinematic = true;
    // The position is set in world space even with a parent, so the bed surrounds the truck at x =
    // 10. It starts at x = 8.5, clear of the zone, which ends at 1.
    triggerBox("Bed", {10, 0, 0}, {3, 3, 3}, &truck.object());  // the truck's own trigger
    auto* truckLog = truck.object().addComponent<Recorder>();
    steps(2);
    EXPECT_EQ(truckLog->triggerEnter, 0);  // its own trigger does not count
    truck.transform().setPosition({0, 0, 0});
    steps(2);
    // Overlaps count per pair of colliders and not per body, and a trigger meeting another trigger
    // counts too. The recorder on the truck's root also hears the events of the bed, its child.
    EXPECT_EQ(zoneLog->triggerEnter, 2);  // the truck's box and its bed
    EXPECT_EQ(truckLog->triggerEnter, 2);  // heard through both of its colliders
}

// A body that goes hands its trigger back to the world as a static one, which still sees
// what passes; a body of many triggers lets go of every one of them and only of its own.
TEST_F(TriggerTest, TriggersOfABodyThatGoesStayInTheWorldAsStaticOnes) {
    PhysicsBody& truck = bodyBox("Truck", {0, 0, 0}, {1, 1, 1});
    truck.isKinematic = true;
    BoxCollider& bed = triggerBox("Bed", {0, 0, 10}, {3, 3, 1}, &truck.object());
    triggerBox("Cab", {0, 0, 20}, {3, 3, 1}, &truck.object());
    PhysicsBody& other = bodyBox("Other", {30, 0, 0}, {1, 1, 1});
    other.isKinematic = true;
    BoxCollider& othersBed = triggerBox("OthersBed", {30, 0, 10}, {3, 3, 1}, &other.object());
    auto* bedLog = bed.object().addComponent<Recorder>();
    auto* othersLog = othersBed.object().addComponent<Recorder>();
    steps(2);
    // This destroys only the body component. The object, its box and its child triggers stay, so
    // bedLog is still valid afterwards.
    destroy(&truck);
    steps(2);
    // One box is sent down each lane, x = 0 and x = 30. A box that keeps its 10 m/s reaches the
    // trigger at z = 10 after 0.9 s and leaves it at 1.1 s, within the 1.5 s run.
    for (double x : {0.0, 30.0}) {
        PhysicsBody& box = bodyBox("Box", {x, 0, 0}, {1, 1, 1});
        box.useGravity = false;
        box.setVelocity({0, 0, 10});
    }
    seconds(1.5);
    EXPECT_EQ(bedLog->triggerEnter, 1) << "the bed, static now, still sees a box pass";
    EXPECT_EQ(bedLog->triggerExit, 1);
    EXPECT_EQ(othersLog->triggerEnter, 1) << "the other body keeps its own trigger";
}

// Deactivating or destroying either side ends the overlap with an exit at once.
TEST_F(TriggerTest, ExitWhenOneSideIsDeactivatedOrDestroyed) {
    struct Case {
        const char* what;
        bool destroyTrigger, destroyOther, deactivate;
    } cases[] = {{"deactivate the body", false, false, true},
                 {"destroy the body", false, true, false},
                 {"destroy the trigger", true, false, false}};
    for (const Case& c : cases) {
        BoxCollider& zone = triggerBox("Zone", {0, 0, 0}, {4, 4, 4});
        auto* zoneLog = zone.object().addComponent<Recorder>();
        PhysicsBody& box = bodyBox("Box", {0, 0, 0}, {1, 1, 1});
        box.useGravity = false;
        auto* boxLog = box.object().addComponent<Recorder>();
        steps(3);
        // Without a confirmed enter, the exit counts below would prove nothing, so the test stops
        // here if the overlap did not begin.
        ASSERT_EQ(zoneLog->triggerEnter, 1) << c.what;
        if (c.deactivate) box.object().setActive(false);
        if (c.destroyOther) destroy(&box.object());
        if (c.destroyTrigger) destroy(&zone.object());
        steps(2);
        // Only the surviving side's recorder may be read: destroying the zone takes zoneLog with
        // it, and destroying the box takes boxLog.
        if (c.destroyTrigger) {
            EXPECT_EQ(boxLog->triggerExit, 1) << c.what;
        } else {
            EXPECT_EQ(zoneLog->triggerExit, 1) << c.what;
            EXPECT_EQ(zoneLog->triggerEnter, 1) << c.what;
        }
        if (c.deactivate) {
            // Coming back inside the zone counts as a new overlap, so the enter count goes from 1
            // to 2 without any movement.
            box.object().setActive(true);
            steps(2);
            EXPECT_EQ(zoneLog->triggerEnter, 2) << c.what;
            destroy(&box.object());
        }
        // These two conditions, with the destroy in the reactivation branch, remove whatever the
        // case left alive, once per object. The next case builds at the same place and expects
        // exactly one enter, so a leftover would spoil its counts.
        if (!c.destroyTrigger) destroy(&zone.object());
        if (!c.destroyOther && !c.deactivate) destroy(&box.object());
        steps(1);
    }
}

TEST_F(ContactTest, ReportsCarryImpactVelocityPointsAndTheOtherSide) {
    staticBox("Wall", {0, 0, 10}, {10, 10, 1});
    PhysicsBody& car = bodyBox("Car", {0, 0, 0}, {1, 1, 1}, 1500.0);
    car.useGravity = false;
    auto* carLog = car.object().addComponent<Recorder>();
    PhysicsBody& other = bodyBox("Other", {0, 0, -6}, {1, 1, 1}, 10.0);
    other.useGravity = false;
    auto* otherLog = other.object().addComponent<Recorder>();
    // The car's front is 9 m from the wall's face at z = 9.5, so it hits after 0.45 s. The wall is
    // static, which makes the relative velocity the car's own 20 m/s.
    car.setVelocity({0, 0, 20});
    seconds(1.0);
    // A bounce may bring further enters, so only a minimum is required. The recorder overwrites
    // its enter fields on each one, whereas the front of the log always names the first contact.
    ASSERT_GE(carLog->contactEnter, 1);
    EXPECT_EQ(carLog->log.front(), "contact:Wall");
    EXPECT_NEAR(carLog->enterVelocity.z, 20.0, 1e-6);  // taken before the wall stopped it
    EXPECT_GT(carLog->enterPoints, 0);
    EXPECT_NEAR(carLog->enterNormal.z, -1.0, 1e-3);  // from the wall towards the car
    EXPECT_EQ(otherLog->contactEnter, 0);

    // A body hit from behind: relative velocity is this minus the other's.
    other.setVelocity({0, 0, 30});
    seconds(1.0);
    ASSERT_GE(otherLog->contactEnter, 1);
    EXPECT_EQ(otherLog->enterOther, "Car");
    EXPECT_GT(otherLog->enterVelocity.z, 20.0);
    EXPECT_GT(carLog->contactStay, 0);
}

TEST_F(ContactTest, RestingBodyStaysInContactUntilLifted) {
    staticBox("Ground", {0, -0.5, 0}, {20, 1, 20});
    // The box starts 0.1 m above the ground, so the enter comes from a short fall. One second is
    // 50 steps, which leaves well over 30 stays after landing.
    PhysicsBody& box = bodyBox("Box", {0, 0.6, 0}, {1, 1, 1});
    auto* log = box.object().addComponent<Recorder>();
    seconds(1.0);
    EXPECT_EQ(log->contactEnter, 1);
    EXPECT_GT(log->contactStay, 30);
    EXPECT_EQ(log->contactExit, 0);
    // Teleporting lifts the box 4.5 m clear, and two steps are too few for it to fall back, so
    // exactly one exit is expected.
    box.transform().setPosition({0, 5, 0});
    steps(2);
    EXPECT_EQ(log->contactExit, 1);
}

}  // namespace physics_test
