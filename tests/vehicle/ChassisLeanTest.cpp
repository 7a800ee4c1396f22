// The lean of the visible body: without a chassis joint, and hung on one.

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "vehicle/VehicleFixture.h"
#include "platform/rendering.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/ChassisLean.h"

namespace vehicle {
using namespace engine;

namespace {

// Cars whose visible body is leaned by script, with no joint in between. A test builds a rig,
// forces a turning rate on the car's physics body before each step, and reads back the lean angles
// and the local rotation of the visible child. The lean is a child's rotation only, so the physics
// body itself keeps its own attitude.
class ChassisLeanTest : public VehicleTest {
protected:
    // Plain pointers into the scene that makeRig fills; the scene owns the objects, so a rig is
    // good only while its world stands.
    struct Rig {
        CarParts parts;
        ChassisLean* chassis;
        Transform* body;
    };
    // Puts the lean component on the visible child by hand and names that child as the car's
    // chassis. The controller would add a missing lean itself when it is created, but here the
    // chassis is named only after makeCar has returned.
    Rig makeRig() {
        Rig rig;
        rig.parts = makeCar({.withWheels = false});
        // There are no wheels and no road here, so with gravity on the body would fall during the
        // steps that spin() does not drive.
        rig.parts.body->useGravity = false;
        SceneObject& visible = createObject("Chassis", &rig.parts.object());
        rig.parts.car->chassis = &visible;
        rig.chassis = visible.addComponent<ChassisLean>();
        rig.body = &visible.transform();
        return rig;
    }
    /// Spins the car body at `spin` (rad/s, world axes) for n steps.
    void spin(const Rig& rig, Vec3 w, int n) {
        for (int i = 0; i < n; ++i) {
            // Both velocities are written again before each step, so whatever the last step did to
            // them cannot build up and the lean sees a constant rate.
            rig.parts.body->setAngularVelocity(w);
            rig.parts.body->setVelocity(Vec3{});
            steps(1);
        }
    }
};

TEST_F(ChassisLeanTest, RollFollowsTheTurnWithALagAndStopsAtFiveDegrees) {
    Rig rig = makeRig();
    // The numbers below hold for the scripted lean alone; with the joint switched on in the
    // settings they would say nothing.
    ASSERT_TRUE(VehicleSettings::instance()->dontUseChassisJoint);
    // With a 0.02 s step, easing at 5 x step covers a tenth of the gap: from 0 towards 4 the first
    // step gives about 0.4, inside the range of 0 to 1 checked here.
    spin(rig, Vec3(0, 1, 0), 1);
    const double first = rig.chassis->horizontalLean;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1) << "it eases in at 5 x step per step";
    spin(rig, Vec3(0, 1, 0), 200);
    EXPECT_NEAR(rig.chassis->horizontalLean, 4, 0.01) << "default strength 4 at 1 rad/s";
    // At 2 rad/s the target is 8, past the limit. The comparison is exact on purpose: easing
    // towards 5 itself would still be almost 1e-9 short after 200 steps, while a value cut off at
    // the limit is exactly 5.
    spin(rig, Vec3(0, 2, 0), 200);
    EXPECT_DOUBLE_EQ(rig.chassis->horizontalLean, 5);
    spin(rig, Vec3(0, -2, 0), 200);
    EXPECT_DOUBLE_EQ(rig.chassis->horizontalLean, -5);
}

TEST_F(ChassisLeanTest, TheBodyTurnsOnlyWhileBothLeansAreReal) {
    Rig rig = makeRig();
    // The rotation is compared for exact equality later, so it starts from a known value.
    const Quat rest = Quat::euler(0, 0, 0);
    rig.body->setLocalRotation(rest);
    steps(50);  // straight and level
    EXPECT_EQ(rig.body->localRotation(), rest);
    spin(rig, Vec3(0, 1, 0), 50);  // turning without pitching: one lean stays zero
    EXPECT_EQ(rig.body->localRotation(), rest);

    // A rate about x as well gives both leans a value, and only then is the rotation written: the
    // vertical lean as its x angle, the horizontal one as its z angle.
    spin(rig, Vec3(0.5, 1, 0), 100);
    const Vec3 e = rig.body->localEulerAngles();
    EXPECT_NEAR(e.x, rig.chassis->verticalLean, 1e-6);
    EXPECT_NEAR(e.z, rig.chassis->horizontalLean, 1e-6);
    // Without this the two comparisons above could pass with every angle at zero.
    EXPECT_GT(rig.chassis->verticalLean, 1.5);
}

TEST_F(ChassisLeanTest, TheControllerAddsTheChassisAndItsStrengthsFollowTheController) {
    CarParts parts = makeCar({.withWheels = false});
    // A template names its chassis; creation adds the lean when it is missing.
    SceneObject& root = createObject("Car2");
    // The root stays switched off while it is put together, so the controller is created at
    // setActive(true), when its chassis is already named. On an active root it would be created
    // before there was a chassis to give a lean to.
    root.setActive(false);
    root.addComponent<PhysicsBody>();
    SceneObject& visible = createObject("Chassis", &root);
    auto* car = root.addComponent<CarController>();
    car->chassis = &visible;
    root.setActive(true);
    ChassisLean* chassis = visible.getComponent<ChassisLean>();
    ASSERT_NE(chassis, nullptr);
    // Changed after creation, so the new strength can reach the lean only if the controller hands
    // it on while running; one frame is enough.
    car->tuning.chassisHorizontalLean = 2;
    engine.runFrame();
    EXPECT_EQ(chassis->chassisHorizontalLean, 2);
    EXPECT_EQ(chassis->carController.get(), car);
    (void)parts;
}

// Cars whose visible chassis hangs on a spring joint. The first frame builds the joint and moves
// the collision shapes to the car's own body; the tests compare the result with the placements
// makeRig noted beforehand.
class ChassisJoint : public VehicleTest {
protected:
    /// The game's settings with the chassis joint switched on and the fixtures' joint.
    VehicleSettings jointSettings = [this] {
        // A copy, so the joint is switched on for these tests alone and the shared settings stay
        // as they were.
        VehicleSettings s = *VehicleSettings::instance();
        s.dontUseChassisJoint = false;
        // The template is named relative to the content directory, so the fixture folder is turned
        // into a path from there.
        s.chassisJoint.path =
            std::filesystem::relative(HIGHWAY_VEHICLE_FIXTURES "/ChassisJoint", engine.config().contentDir).string();
        return s;
    }();

    // The position is measured from the car's root, while rotation and scale are world values.
    // They can stand for values on the car only because they are taken while the root is unturned
    // and unscaled.
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct Rig {
        CarParts parts;
        SceneObject* chassis = nullptr;
        ChassisLean* lean = nullptr;
        /// World placement of every part before the joint was built, by name.
        std::map<std::string, Placement> before;
    };

    // Shape and mesh are chosen separately, since the build treats them differently: the shapes go
    // to the car and the meshes stay on the chassis.
    static SceneObject& part(const char* name, SceneObject& parent, Vec3 local, bool collides, bool mesh) {
        SceneObject& o = createObject(name, &parent);
        o.transform().setLocalPosition(local);
        if (collides) o.addComponent<BoxCollider>()->size = {0.4, 0.2, 0.4};
        if (mesh) {
            o.addComponent<MeshFilter>()->mesh = Mesh::create();
            o.addComponent<MeshRenderer>();
        }
        return o;
    }

    /// A car whose visible chassis carries colliders of its own: a shell with a mirror (and
    /// the mirror's glass, which collides) below it, a scaled bumper with a pad, and a
    /// switched-off spoiler. `chassisCollides` gives the chassis object itself a shape too.
    Rig makeRig(bool chassisCollides, const VehicleSettings* settings) {
        Rig rig;
        // The callback fills the rig through a reference while makeCar runs, and the returned
        // parts are assigned afterwards to their own field, so the other fields keep what it
        // stored.
        rig.parts = makeCar({.position = {0, 0.6, 0}, .withWheels = false, .tune = [&](CarController& car) {
            SceneObject& chassis = createObject("Chassis", &car.object());
            rig.lean = chassis.addComponent<ChassisLean>();
            // Only a pointer is handed over, so the settings object has to outlive the car. It is
            // set before the first frame, which is when the joint gets built.
            rig.lean->settingsInstance = settings;
            if (chassisCollides) {
                auto* roof = chassis.addComponent<BoxCollider>();
                roof->size = {1.6, 0.3, 3.8};
                roof->center = {0, 0.9, 0};
            }
            SceneObject& shell = part("Shell", chassis, {0, 0.8, 0}, true, true);
            SceneObject& mirror = part("Mirror", shell, {0.9, 0.3, 0.8}, false, true);
            part("Glass", mirror, {0.1, 0, 0}, true, false);
            SceneObject& bumper = part("Bumper", chassis, {0, 0.4, 2.1}, false, false);
            // The pad below has scale {1, 0.5, 1}, so its world scale is {2, 0.5, 1}. A copy that
            // took only the pad's own scale would come out half as wide.
            bumper.transform().setLocalScale({2, 1, 1});
            part("BumperPad", bumper, {0, 0, 0.05}, true, false).transform().setLocalScale({1, 0.5, 1});
            // A switched-off collider gets no copy on the car, yet must still vanish from the
            // visible chassis. It is left out of `before` for the first reason.
            part("Spoiler", chassis, {0, 1.2, -2}, true, false).setActive(false);
            car.chassis = &chassis;
            rig.chassis = &chassis;
            // Placements on the car (the car's root is not yet turned or scaled).
            const Vec3 root = car.transform().position();
            // Offsets add up down the tree: the glass sits at 0.9 + 0.1 across, 0.8 + 0.3 up and
            // 0.8 forward, so {1, 1.1, 0.8} is noted for it.
            for (SceneObject* o : {&chassis, &shell, &mirror, mirror.findChild("Glass"), &bumper,
                                   bumper.findChild("BumperPad")})
                rig.before[std::string(o->name())] = {o->transform().position() - root, o->transform().rotation(),
                                         o->transform().lossyScale()};
        }});
        return rig;
    }
};

TEST_F(ChassisJoint, TheCarKeepsTheCollidersOnItsBodyAndTheVisibleChassisCarriesNone) {
    for (bool chassisCollides : {false, true}) {
        SCOPED_TRACE(chassisCollides ? "the chassis object collides too" : "only parts below the chassis collide");
        // Clearing takes the road away as well, so it is laid again before the car is built.
        engine.clearWorld();
        flatRoad();
        Rig rig = makeRig(chassisCollides, &jointSettings);
        SceneObject& car = rig.parts.object();
        // Where the controller's marker puts it in every step; the joint reads it once.
        rig.parts.body->setCenterOfMass({0, 0.1, 0});
        engine.runFrame();  // builds the joint
        engine.runFrame();  // the stripped components are gone

        SceneObject* colliders = car.findChild("Colliders");
        ASSERT_NE(colliders, nullptr);
        // With the holder at the car's origin, unturned and unscaled, a copy's local placement is
        // its placement on the car.
        EXPECT_EQ(colliders->transform().localPosition(), Vec3{});
        EXPECT_EQ(colliders->transform().localRotation(), Quat::identity());
        EXPECT_EQ(colliders->transform().localScale(), Vec3::one());

        std::set<std::string> copied;
        for (SceneObject* copy : colliders->children()) {
            const std::string name(copy->name());
            copied.insert(name);
            EXPECT_EQ(copy->childCount(), 0) << copy->name() << ": a shape, not a second body shell";
            for (Component* c : copy->components())
                EXPECT_NE(dynamic_cast<Collider*>(c), nullptr) << copy->name() << " keeps only its colliders";
            // Cuts the seven characters of the suffix, so "Shell(Clone)" is looked up as "Shell".
            const std::string original = name.substr(0, name.size() - std::string("(Clone)").size());
            ASSERT_TRUE(rig.before.count(original)) << copy->name();
            const Placement& was = rig.before[original];
            // Where the part sat on the car, the car having settled a little since.
            EXPECT_LT(distance(car.transform().inverseTransformPoint(copy->transform().position()), was.position), 1e-6)
                << copy->name();
            EXPECT_LT(angleBetween(car.transform().rotation().inverse() * copy->transform().rotation(), was.rotation), 1e-6)
                << copy->name();
            EXPECT_EQ(copy->transform().localScale(), was.scale) << copy->name() << " takes the world scale";
            Collider* shape = copy->getComponent<Collider>();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->attachedBody(), rig.parts.body) << copy->name() << " moves with the car's body";
        }
        std::set<std::string> expected = {"Shell(Clone)", "Glass(Clone)", "BumperPad(Clone)"};
        if (chassisCollides) expected.insert("Chassis(Clone)");
        EXPECT_EQ(copied, expected) << "every active collider below the chassis, and only those";

        std::vector<Collider*> left;
        rig.chassis->getComponentsInChildren(left, true);
        EXPECT_TRUE(left.empty()) << "the visible chassis carries no collider, not even on a switched-off part";
        std::vector<MeshFilter*> meshes;
        rig.chassis->getComponentsInChildren(meshes, true);
        EXPECT_EQ(meshes.size(), 2u) << "shell and mirror are drawn once, on the chassis";
        meshes.clear();
        colliders->getComponentsInChildren(meshes, true);
        EXPECT_TRUE(meshes.empty());
        SceneObject* mirror = nullptr;
        // The mirror started out below the shell. Finding it directly under the chassis shows that
        // it was moved up a level when the shell's shape went to the car.
        for (SceneObject* child : rig.chassis->children())
            if (std::string(child->name()) == "Mirror") mirror = child;
        ASSERT_NE(mirror, nullptr) << "the collider's children stay on the visible chassis";

        SceneObject* joint = rig.chassis->parent();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->parent(), &car);
        SpringJoint* spring = joint->getComponent<SpringJoint>();
        ASSERT_NE(spring, nullptr) << "the chassis hangs on the joint";
        EXPECT_EQ(spring->connectedBody.get(), rig.parts.body);
        EXPECT_FALSE(spring->autoConfigureConnectedAnchor);
        PhysicsBody* jointBody = joint->getComponent<PhysicsBody>();
        ASSERT_NE(jointBody, nullptr);
        // The car's centre of mass was set to a height of 0.1, so 1.1 is expected for the joint's
        // body.
        EXPECT_LT(distance(jointBody->centerOfMass(), Vec3(0, 1.1, 0)), 1e-9) << "1 m above the car's";

        // On the road the car stands on its own colliders, and the shell's shape, now on the
        // car's body, is what a ray from above meets.
        run(2);
        const Vec3 at = car.transform().position();
        EXPECT_NEAR(at.y, -0.15, 0.05) << "the root box rests on the road";
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(at + Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 10));
        EXPECT_EQ(hit.body, rig.parts.body);
        // The parent is checked, not the name, because the two passes meet different shapes: the
        // shell's top is at 0.8 + 0.1 = 0.9, but the roof of the second pass reaches 0.9 + 0.15 =
        // 1.05 and is hit first.
        EXPECT_EQ(hit.object()->parent(), colliders);

        // Driving on, the visible chassis rides with the car instead of staying behind.
        for (int i = 0; i < 50; ++i) {
            // Only the forward speed is forced; the vertical one is passed through so that gravity
            // and the road keep acting.
            rig.parts.body->setVelocity(Vec3(0, rig.parts.body->velocity().y, 15));
            steps(1);
        }
        // 50 steps of 0.02 s at 15 m/s make about 15 m, which leaves a margin over 10.
        EXPECT_GT(car.transform().position().z, 10);
        EXPECT_LT(distance(rig.chassis->transform().position(), car.transform().position()), 0.3);
    }
}

TEST_F(ChassisJoint, SwitchedBackOnTheJointBodySkipsOneStepOfSmoothing) {
    flatRoad();
    Rig rig = makeRig(false, &jointSettings);
    engine.runFrame();
    PhysicsBody* jointBody = rig.chassis->parent()->getComponent<PhysicsBody>();
    ASSERT_NE(jointBody, nullptr);
    // Switched on by hand, so that the change to off below must come from enabling the lean again.
    jointBody->interpolate = true;
    rig.lean->setEnabled(false);
    rig.lean->setEnabled(true);
    // Smoothing blends the last two physics poses, and after a break the older one is stale. It
    // stays off until one step has been taken, then returns.
    EXPECT_FALSE(jointBody->interpolate);
    steps(1);
    EXPECT_TRUE(jointBody->interpolate);
}

TEST_F(ChassisJoint, WithoutAJointTemplateTheChassisLeansInstead) {
    // The joint is still asked for here; only its template is empty. The copy is declared before
    // the rig because the lean keeps a pointer to it.
    VehicleSettings noTemplate = jointSettings;
    noTemplate.chassisJoint = {};
    Rig rig = makeRig(false, &noTemplate);
    rig.parts.body->useGravity = false;
    engine.runFrame();
    // The fallback must leave the car whole: no shapes moved, and the chassis still directly below
    // the car.
    EXPECT_EQ(rig.parts.object().findChild("Colliders"), nullptr);
    EXPECT_EQ(rig.chassis->parent(), &rig.parts.object());
    for (int i = 0; i < 100; ++i) {
        rig.parts.body->setAngularVelocity(Vec3(0.5, 1, 0));
        steps(1);
    }
    EXPECT_NEAR(rig.chassis->transform().localEulerAngles().z, rig.lean->horizontalLean, 1e-6);
    // At 1 rad/s the lean heads for 4 and is practically there after 100 steps, so this rules out
    // an angle match at zero.
    EXPECT_GT(rig.lean->horizontalLean, 3);
}

}  // namespace

}  // namespace vehicle
