// Contacts: the collision event, the thresholds, sparks, dents and their repair, the crash
// sound.

#include <filesystem>
#include <vector>

#include "VehicleFixture.h"
#include "platform/rendering.h"
#include "vehicle/MeshDamage.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {

// Tests what a contact does to a car, from plain vertex arithmetic up to crashes on the physics.
// Some tests drive a car into a box wall and read the collision event and the damage state; others
// build a Contact by hand and pass it to the car's handler, which gives exact control over speed,
// normal and collider. The spark fixture brings its own copy of the settings, so its cars have a
// known effect and crash clip. A car must be set as the player before a contact for the collision
// event to be raised.
class Damage : public VehicleTest {
protected:
    SceneObject& wall(Vec3 position) {
        SceneObject& w = createObject("Wall");
        w.transform().setPosition(position);
        // The box is 1 m thick, so the face towards the car lies half a metre before the given z:
        // 19.5 for a wall at 20.
        w.addComponent<BoxCollider>()->size = {20, 4, 1};
        return w;
    }
};

TEST(MeshDamage, DentsFollowThePushFadeWithDistanceAndStayWithinTheLimit) {
    std::vector<Vec3> original = {{0, 0, 0}, {0.2, 0, 0}, {0.45, 0, 0}, {2, 0, 0}};
    std::vector<Vec3> v = original;
    MeshDamage::Dent dent;
    dent.push = {0, 0, -0.4};
    dent.radius = 0.5;
    // No random part, so the depths expected below are exact.
    dent.randomize = 0;
    dent.maximumDamage = 0.3;
    const Vec3 contact[] = {{0, 0, 0}};
    EXPECT_TRUE(MeshDamage::deform(v, original, contact, dent));
    EXPECT_NEAR(v[0].z, -0.3, 1e-12) << "pushed 0.4 m, held at the 0.3 m limit";
    // 0.2 m from the contact with a radius of 0.5 leaves 1 - 0.2 / 0.5 = 0.6 of the push, 0.24 m;
    // at 0.45 m a tenth is left, 0.04 m. Both lie under the limit and are not cut.
    EXPECT_NEAR(v[1].z, -0.4 * 0.6, 1e-12) << "fades with distance from the contact";
    EXPECT_NEAR(v[2].z, -0.4 * 0.1, 1e-12);
    EXPECT_EQ(v[3], original[3]) << "out of reach";

    // Repair moves every vertex part of the way home and reports when all are there.
    int passes = 0;
    while (!MeshDamage::repair(v, original, 2.0 / 60.0, 0.002) && passes < 1000) ++passes;
    // More than ten passes shows the vertices creeping back and not snapping; the loop's cap of
    // 1000 turns a repair that never finishes into a failure.
    EXPECT_GT(passes, 10);
    EXPECT_LT(passes, 1000);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_LT(distance(v[i], original[i]), 0.002);
}

TEST_F(Damage, AHardContactOfThePlayerVehicleRaisesTheEventAndDentsTheBody) {
    flatRoad();
    wall({0, 1, 20});
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    // Without this the contact would dent the car but raise no event.
    VehicleSceneManager::instance()->setPlayer(&car);
    int collisions = 0;
    double impact = 0;
    CarController::playerCarCollision.subscribe([&](CarController* c, const Contact& contact) {
        EXPECT_EQ(c, &car);
        ++collisions;
        impact = contact.relativeVelocity.length();
    });
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 15));
    run(1.5);
    EXPECT_EQ(collisions, 1);
    EXPECT_GE(impact, car.tuning.minimumCollisionForce);
    EXPECT_FALSE(car.damage.repaired);
    EXPECT_LT(car.damage.dentPush.z, 0) << "pushed back along the car";
}

TEST_F(Damage, ASoftContactIsIgnoredCompletely) {
    flatRoad();
    wall({0, 1, 8});
    CarParts parts = makeCar();
    CarController& car = *parts.car;
    car.tuning.minimumSpeed = 0;  // no automatic gas: the car just rolls into the wall
    VehicleSceneManager::instance()->setPlayer(&car);
    int collisions = 0;
    CarController::playerCarCollision.subscribe([&](CarController*, const Contact&) { ++collisions; });
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 2));
    run(3);
    EXPECT_EQ(collisions, 0);
    EXPECT_TRUE(car.damage.repaired);
}

TEST_F(Damage, ABodyMeshIsDentedOnlyOnItsOwnCarAndRepaired) {
    flatRoad();
    wall({0, 1, 20});
    // Two cars share one body mesh, as two copies of a template do.
    std::shared_ptr<Mesh> shared = Mesh::create();
    // Nine rows of five, 45 points with x from -0.9 to 0 and z from -2.1 to 2.1, and then one more
    // at the middle of the front end, towards the wall.
    std::vector<Vec3> grid;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) grid.push_back({-0.9 + 0.225 * j, 0.5, -2.1 + 0.525 * i});
    grid.push_back({0, 0.6, 2.1});
    shared->setVertices(grid);
    // A copy taken before any crash, the yardstick for the shared mesh, the dent and the repair.
    const std::vector<Vec3> undeformed = shared->vertices();

    CarParts parts = makeCar({.bodyMesh = shared});
    CarController& car = *parts.car;
    SceneObject& body = *parts.object().findChild("Body");
    ASSERT_EQ(car.damage.deformableMeshFilters.size(), 1u) << "every mesh of the car but the wheels";
    car.tuning.damageRadius = 1.0;
    // A wide radius and a strong multiplier make the dent plain on such a coarse grid; the depth
    // stays bounded by maximumDamage.
    car.tuning.damageMultiplier = 5;
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 15));
    run(1.5);
    ASSERT_FALSE(car.damage.repaired);
    // Fetched after the crash, when the filter must hold the car's own copy; the shared mesh has
    // to keep its shape for the other cars that use it.
    Mesh* own = body.getComponent<MeshFilter>()->mesh.get();
    ASSERT_NE(own, shared.get()) << "the car dents a copy of its own";
    EXPECT_EQ(shared->vertices(), undeformed);
    double moved = 0;
    for (size_t i = 0; i < undeformed.size(); ++i) moved = std::max(moved, distance(own->vertices()[i], undeformed[i]));
    EXPECT_GT(moved, 0.01);
    EXPECT_LE(moved, car.tuning.maximumDamage + 1e-9);

    // A request flag: the car works on the repair over the following frames and clears the flag
    // when it is done.
    car.damage.repairNow = true;
    run(6);
    EXPECT_TRUE(car.damage.repaired);
    EXPECT_FALSE(car.damage.repairNow);
    for (size_t i = 0; i < undeformed.size(); ++i) EXPECT_LT(distance(own->vertices()[i], undeformed[i]), 0.002);
}

/// Cars with the fixtures' spark effect (a short burst that plays when switched on, as an
/// effect made for its own preview would) and one crash clip.
class Sparks : public Damage {
protected:
    // Built by a lambda run on the spot: it copies the common settings and changes the copy, so
    // other tests keep theirs. It reads engine, which works because the base class is constructed
    // before this member.
    VehicleSettings sparkSettings = [this] {
        VehicleSettings s = *VehicleSettings::instance();
        s.contactParticles.path =
            std::filesystem::relative(HIGHWAY_VEHICLE_FIXTURES "/ContactSparks", engine.config().contentDir).string();
        // 22050 samples at 22050 Hz make one second of silence, long enough for the crash sound to
        // be still playing when a test looks.
        s.crashClips = {AudioClip::fromSamples("crash", 1, 22050, std::vector<int16_t>(22050, 0))};
        return s;
    }();

    CarParts sparkCar(int sparkSystems, std::function<void(CarController&)> more = {}) {
        return makeCar({.tune = [&](CarController& c) {
            // The car is given a pointer to this member, so the settings must outlive its use of
            // them; more runs last and can override what is set here.
            c.settingsInstance = &sparkSettings;
            c.tuning.maximumContactSparkle = sparkSystems;
            if (more) more(c);
        }});
    }

    static std::vector<ParticleSystem*> systems(const CarController& car) {
        std::vector<ParticleSystem*> out;
        for (const Ref<ParticleSystem>& r : car.damage.contactSparks) out.push_back(r.get());
        return out;
    }
    static int playing(const CarController& car) {
        int n = 0;
        for (ParticleSystem* p : systems(car)) n += p && p->isPlaying();
        return n;
    }

    /// A contact as the physics reports it to the car: `normal` points from `other` towards
    /// the car, `relativeVelocity` is the car's minus the other's.
    static void hit(CarController& car, SceneObject& other, Vec3 point, Vec3 relativeVelocity, Vec3 normal,
                    int pointCount = 1, Collider* thisCollider = nullptr) {
        ContactPoint points[2];
        for (ContactPoint& p : points) {
            p.point = point;
            p.normal = normal.normalized();
            p.thisCollider = thisCollider ? thisCollider : car.getComponent<Collider>();
            p.otherCollider = other.getComponent<Collider>();
        }
        points[1].point = point + Vec3(0.3, 0, 0);
        Contact contact;
        contact.collider = other.getComponent<Collider>();
        contact.object = &other;
        contact.relativeVelocity = relativeVelocity;
        contact.points = points;
        // With a count of 0 the points are still filled in, so a handler that used them without
        // looking at the count would set off sparks and fail the test.
        contact.pointCount = pointCount;
        car.onContactEnter(contact);
    }
};

TEST_F(Sparks, TheyWaitIdleThenFlyAtTheFirstContactPointUntilTheBurstIsOver) {
    CarParts parts = sparkCar(3);
    CarController& car = *parts.car;
    parts.body->isKinematic = true;  // the car stands still, so the sparks stay where they were put
    SceneObject& w = wall({0, 1, 3});
    engine.runFrame();
    ASSERT_EQ(systems(car).size(), 3u);
    for (ParticleSystem* p : systems(car)) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->object().isChildOf(*car.damage.contactParticlesRoot.get()));
        EXPECT_FALSE(p->emissionEnabled);
    }
    EXPECT_EQ(playing(car), 0) << "a system busy on its own would block every contact";
    car.object().setActive(false);
    car.object().setActive(true);
    engine.runFrame();
    EXPECT_EQ(playing(car), 0) << "nor does switching the car on again set them off";

    // Three different places, so a system's position tells which hit last moved it.
    const Vec3 first(0.2, 0.6, 2.4), second(-0.5, 0.6, 2.4), third(0.7, 0.4, 2.3);
    hit(car, w, first, Vec3(0, 0, 15), Vec3(0, 0, -1));
    EXPECT_EQ(playing(car), 3) << "every idle system up to the first busy one";
    for (ParticleSystem* p : systems(car)) {
        EXPECT_EQ(p->transform().position(), first);
        EXPECT_TRUE(p->emissionEnabled);
    }
    hit(car, w, second, Vec3(0, 0, 15), Vec3(0, 0, -1));
    for (ParticleSystem* p : systems(car)) EXPECT_EQ(p->transform().position(), first) << "the first is still busy";
    engine.runFrame();
    EXPECT_GT(systems(car)[0]->particleCount(), 0) << "sparks are in the air";

    run(0.5);
    EXPECT_EQ(playing(car), 0) << "the burst is over";
    // The second is set off again by hand: the run stops there and the third stays idle.
    systems(car)[1]->play();
    // The first system is idle and moves to the new point; the second is busy and ends the pass,
    // so the third keeps its old place although it is idle.
    hit(car, w, third, Vec3(0, 0, 15), Vec3(0, 0, -1));
    EXPECT_EQ(systems(car)[0]->transform().position(), third);
    EXPECT_TRUE(systems(car)[0]->isPlaying());
    EXPECT_EQ(systems(car)[1]->transform().position(), first);
    EXPECT_EQ(systems(car)[2]->transform().position(), first);
    EXPECT_FALSE(systems(car)[2]->isPlaying());
}

TEST_F(Sparks, WhatAContactSetsOff) {
    constexpr int kIgnoredLayer = 4;
    // What differs from a plain contact of the player's car with a wall.
    enum class Twist { None, NoContactPoint, DamageOff, IgnoredLayer, NotThePlayer, OnItsCarrier };
    // The force is the length of the relative velocity, whatever its direction: 5 m/s counts, 4.9
    // does not. The scrape has 15 m/s but none of it along its normal, and the drop has all of it
    // straight down; both raise the event, sparks and sound like a full crash but leave no dent.
    const struct Case {
        const char* what;
        Vec3 relativeVelocity;  // m/s, the car's minus the wall's
        Vec3 normal;            // from the wall towards the car
        Twist twist;
        bool event, sparks, dent, sound;
    } cases[] = {
        {"a hard head-on crash", {0, 0, 15}, {0, 0, -1}, Twist::None, true, true, true, true},
        {"exactly the minimum force", {0, 0, 5}, {0, 0, -1}, Twist::None, true, true, true, true},
        {"just under the minimum force", {0, 0, 4.9}, {0, 0, -1}, Twist::None, false, false, false, false},
        {"no contact point", {0, 0, 15}, {0, 0, -1}, Twist::NoContactPoint, false, false, false, false},
        // The player's car takes no damage, and its crashes are still heard.
        {"damage switched off", {0, 0, 15}, {0, 0, -1}, Twist::DamageOff, true, false, false, true},
        {"a layer the damage ignores", {0, 0, 15}, {0, 0, -1}, Twist::IgnoredLayer, true, false, false, false},
        {"a car that is not the player's", {0, 0, 15}, {0, 0, -1}, Twist::NotThePlayer, false, true, true, true},
        {"a scrape along the side", {0, 0, 15}, {-1, 0, 0}, Twist::None, true, true, false, true},
        {"a drop onto something", {0, -15, 0}, {0, 1, 0}, Twist::None, true, true, false, true},
        {"a knock through what the car rides on", {0, 0, 15}, {0, 0, -1}, Twist::OnItsCarrier, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.clearWorld();
        SceneObject& carrier = createObject("Carrier");
        Collider* deck = carrier.addComponent<BoxCollider>();
        CarParts parts = sparkCar(2, [&](CarController& car) {
            car.tuning.useDamage = c.twist != Twist::DamageOff;
            // Every layer but number 4 counts for damage.
            car.tuning.damageFilter = ~layerBit(kIgnoredLayer);
        });
        CarController& car = *parts.car;
        // The car rides as a child of the carrier, and the contact below comes through the
        // carrier's deck collider instead of the car's own.
        if (c.twist == Twist::OnItsCarrier) car.object().setParent(&carrier);
        SceneObject& w = wall({0, 1, 3});
        if (c.twist == Twist::IgnoredLayer) w.setLayer(kIgnoredLayer);
        if (c.twist != Twist::NotThePlayer) VehicleSceneManager::instance()->setPlayer(&car);
        int events = 0;
        const auto counting =
            CarController::playerCarCollision.subscribe([&](CarController*, const Contact&) { ++events; });
        engine.runFrame();

        hit(car, w, {0, 0.6, 2.4}, c.relativeVelocity, c.normal, c.twist == Twist::NoContactPoint ? 0 : 1,
            c.twist == Twist::OnItsCarrier ? deck : nullptr);
        EXPECT_EQ(events, c.event ? 1 : 0);
        EXPECT_EQ(playing(car) > 0, c.sparks);
        EXPECT_EQ(!car.damage.repaired, c.dent);
        // The source is made when a crash is heard, so finding none under the car proves silence.
        EXPECT_EQ(car.object().findChild("All Audio Sources/Crash Sound AudioSource") != nullptr, c.sound);
        // The event is static and outlives this pass, while the handler refers to a counter that
        // ends with it; left subscribed, it would be called in a later row with a dead reference.
        CarController::playerCarCollision.unsubscribe(counting);
    }
}

TEST_F(Sparks, TheHarderTheHitTheLouderTheCrash) {
    // A quarter of the crash volume at the least speed that counts, all of it from 20 m/s;
    // the player's car (no damage) and a damaged one alike.
    const struct Case {
        // Between 5 and 20 m/s the share grows in a straight line: 12.5 is halfway, so 0.25 + 0.75
        // * 0.5 = 0.625. At 30 it is held at 1.
        double speed;  // m/s
        bool damage;
        double volume;  // share of the settings' crash volume
    } cases[] = {{5, false, 0.25}, {12.5, false, 0.625}, {20, true, 1.0}, {30, false, 1.0}, {5, true, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " m/s, damage " << c.damage);
        engine.clearWorld();
        CarParts parts = sparkCar(0, [&](CarController& car) { car.tuning.useDamage = c.damage; });
        CarController& car = *parts.car;
        SceneObject& w = wall({0, 1, 3});
        engine.runFrame();
        hit(car, w, {0, 0.6, 2.4}, {0, 0, c.speed}, {0, 0, -1}, 1, nullptr);
        SceneObject* crash = car.object().findChild("All Audio Sources/Crash Sound AudioSource");
        ASSERT_NE(crash, nullptr);
        const AudioSource* sound = crash->getComponent<AudioSource>();
        EXPECT_NEAR(sound->volume, c.volume * car.settings().maxCrashSoundVolume, 1e-9);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_TRUE(sound->ignoreListenerPause) << "heard to its end over the freeze a crash causes";
    }
}

TEST_F(Sparks, AHardCrashIntoAWallThrowsThemAtTheWall) {
    flatRoad();
    wall({0, 1, 20});
    CarParts parts = sparkCar(5);
    CarController& car = *parts.car;
    run(0.5);
    parts.body->setVelocity(Vec3(0, 0, 15));
    // The highest count over the 75 steps, 1.5 s, is kept, as the short burst may be over by the
    // time the loop ends.
    int mostInTheAir = 0;
    for (int i = 0; i < 75; ++i) {
        steps(1);
        for (ParticleSystem* p : systems(car)) mostInTheAir = std::max(mostInTheAir, p->particleCount());
    }
    EXPECT_FALSE(car.damage.repaired);
    EXPECT_GT(mostInTheAir, 0);
    for (ParticleSystem* p : systems(car)) {
        EXPECT_NEAR(p->transform().position().z, 19.5, 0.3) << "on the wall's face";
        EXPECT_NEAR(p->transform().position().x, 0, 1.0);
    }
}

}  // namespace

}  // namespace vehicle
