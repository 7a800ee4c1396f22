// The traffic car: what creation builds, the speed law behind other traffic, the lights,
// lane changes, two-way traffic and the stop after a contact.

#include "traffic/TrafficFixture.h"

namespace traffic {
using namespace engine;

namespace {

class TrafficCarTest : public StreamingTest {
protected:
    /// A box on the traffic layer standing `ahead` metres in front of the car's centre,
    /// reaching `length` metres along z, kept there every step.
    struct Obstacle : Component {
        Ref<TrafficCar> car;
        double ahead = 20;
        void onPhysicsStep() override {
            if (TrafficCar* c = car.get()) transform().setPosition(c->transform().position() + Vec3(0, 0, ahead));
        }
    };
    SceneObject& obstacle(TrafficCar& car, double ahead, double length, bool trigger = false) {
        SceneObject& o = createObject("Obstacle");
        o.setLayer(trafficLayer());
        o.transform().setPosition(car.transform().position() + Vec3(0, 0, ahead));
        auto* box = o.addComponent<BoxCollider>();
        box->size = {2, 1.5, length};
        box->isTrigger = trigger;
        auto* keep = o.addComponent<Obstacle>();
        keep->car = &car;
        keep->ahead = ahead;
        return o;
    }
    static double intensity(const std::vector<Ref<Light>>& lights, size_t i) { return lights.at(i)->intensity; }
};

TEST_F(TrafficCarTest, CreationBuildsTheSensorTheSoundAndTheLayers) {
    camera();
    handler();
    TrafficPool& p = pool({0.0}, 1);
    frames(1);
    TrafficCar& car = *p.pooledCars[0];
    ASSERT_TRUE(car.triggerCollider);
    BoxCollider& volume = *car.triggerCollider;
    EXPECT_EQ(volume.object().name(), "TriggerVolume");
    EXPECT_EQ(volume.object().parent(), &car.object());
    EXPECT_TRUE(volume.isTrigger);
    EXPECT_EQ(volume.size, Vec3(3, 1.5, 18)) << "1.5 x the width, 4 x the length";
    EXPECT_EQ(volume.center, Vec3(0, 0, 6.75)) << "from the rear of the body to three lengths ahead";
    EXPECT_EQ(car.bodyCollider.get(), car.getComponent<BoxCollider>());

    SceneObject* sound = car.object().findChild("Engine Sound");
    ASSERT_NE(sound, nullptr);
    auto* source = sound->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->pitch, 1.5);
    EXPECT_EQ(source->minDistance, 2);
    EXPECT_EQ(source->maxDistance, 5);

    PhysicsBody& body = *car.rigid;
    EXPECT_EQ(body.drag, 1);
    EXPECT_EQ(body.angularDrag, 4);
    EXPECT_EQ(body.maxAngularVelocity, 2.5);
    EXPECT_EQ(body.constraints, uint32_t(kFreezePositionY | kFreezeRotationX | kFreezeRotationZ));

    EXPECT_EQ(car.object().layer(), trafficLayer());
    EXPECT_EQ(sound->layer(), trafficLayer());
    const int postProcessing = layerFromName("PostProcessing");
    EXPECT_EQ(volume.object().layer(), postProcessing >= 0 ? postProcessing : trafficLayer());

    std::vector<Light*> lights;
    car.object().getComponentsInChildren(lights, true);
    ASSERT_EQ(lights.size(), 6u);
    for (Light* l : lights) {
        EXPECT_EQ(l->renderMode, LightRenderMode::ForceVertex);
        EXPECT_EQ(l->cullingMask, 0u) << "traffic lights light nothing";
    }
}

// Nothing ahead: 0.8 x top speed. Behind a car: top speed x (distance - 10) / 50, down to a
// stand at 10 m or closer, brake lights full whenever something is ahead. Triggers on the
// traffic layer (other cars' volumes) are no car.
TEST_F(TrafficCarTest, SpeedLawBehindOtherTraffic) {
    struct Case {
        double ahead;   // m, centre to centre; 0 = nothing ahead
        double length;  // m, the obstacle's extent along z (it must reach into the volume)
        bool trigger;
        double speed;   // m/s
        bool braking;
    } cases[] = {{0, 0, false, 16, false},
                 {20, 10, false, 4, true},
                 {10, 2, false, 0, true},
                 {7, 2, false, 0, true},
                 {10, 2, true, 16, false}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera();
        handler();
        TrafficPool& p = pool({0.0}, 1);
        frames(1);
        TrafficCar& car = drive(p, 0, 0, 100);
        if (c.ahead > 0) obstacle(car, c.ahead, c.length, c.trigger);
        frames(60);
        // The car creeps up on the obstacle during each step, a few centimetres.
        EXPECT_NEAR(car.desiredSpeed, c.speed, 0.05) << "ahead " << c.ahead;
        EXPECT_FALSE(car.immobilized);
        EXPECT_EQ(car.brakingOn, c.braking);
        EXPECT_NEAR(intensity(car.brakeLights, 0), c.braking ? 1.0 : 0.0, 1e-3);
        EXPECT_NEAR(intensity(car.brakeLights, 1), c.braking ? 1.0 : 0.0, 1e-3);
        EXPECT_NEAR(intensity(car.headLights, 0), 0.0, 1e-3) << "by day";
        EXPECT_LE(car.rigid->velocity().z, c.speed + 0.05);
        if (c.speed > 0) {
            EXPECT_GT(car.rigid->velocity().z, c.speed * 0.5) << "the body follows, held back by its drag";
        }
    }
}

TEST_F(TrafficCarTest, TheCarAheadIsForgottenAtTheNextSpeedUp) {
    camera();
    handler();
    TrafficPool& p = pool({0.0}, 1);
    frames(1);
    TrafficCar& car = drive(p, 0, 0, 100);
    SceneObject& o = obstacle(car, 20, 10);
    frames(20);
    ASSERT_LT(car.distance, 50);
    destroy(&o);
    frames(100);  // 2 s: braking goes on
    EXPECT_TRUE(car.brakingOn);
    frames(120);  // past the speedUp at 4 s
    EXPECT_EQ(car.distance, 50);
    EXPECT_FALSE(car.brakingOn);
}

TEST_F(TrafficCarTest, BrakeLightsGlowAtNightAndInTheRain) {
    struct Case {
        DayOrNight light;
        double head, brake;
    } cases[] = {{DayOrNight::Day, 0, 0}, {DayOrNight::Night, 1, 0.3}, {DayOrNight::Rainy, 1, 0.3},
                 {DayOrNight::Snowy, 0, 0}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera();
        handler(Mode::OneWay, c.light);
        TrafficPool& p = pool({0.0}, 1);
        frames(1);
        TrafficCar& car = drive(p, 0, 0, 100);
        frames(60);
        EXPECT_FALSE(car.brakingOn);
        EXPECT_NEAR(intensity(car.headLights, 1), c.head, 1e-3) << int(c.light);
        EXPECT_NEAR(intensity(car.brakeLights, 1), c.brake, 1e-3) << int(c.light);
    }
}

TEST_F(TrafficCarTest, ALaneChangeTowardsNoLaneEndsAtOnceWithoutMoving) {
    struct Case {
        int lane;
        TrafficCar::LaneChange side;
    } cases[] = {{2, TrafficCar::LaneChange::Right}, {0, TrafficCar::LaneChange::Left}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera();
        handler();
        TrafficPool& p = pool({-3.5, 0, 3.5}, 1);
        frames(1);
        TrafficCar& car = drive(p, 0, c.lane, 100);
        frames(30);
        const double x = car.transform().position().x;
        car.laneChange = c.side;
        frames(1);
        EXPECT_EQ(car.laneChange, TrafficCar::LaneChange::Straight) << c.lane;
        EXPECT_EQ(car.currentLane, c.lane);
        EXPECT_EQ(car.signalsOn, TrafficCar::SignalsOn::Off);
        frames(50);
        EXPECT_NEAR(car.transform().position().x, x, 1e-9) << "no sideways move";
        EXPECT_EQ(intensity(car.signalLights, 0) + intensity(car.signalLights, 1), 0) << "no blinking";
    }
}

TEST_F(TrafficCarTest, ALaneChangeEndsWithinHalfAMetreOfTheTargetLane) {
    struct Case {
        TrafficCar::LaneChange side;
        int toLane;
        size_t blinking, dark;  // indices of the signal lights: 0 is the left one
    } cases[] = {{TrafficCar::LaneChange::Right, 2, 1, 0}, {TrafficCar::LaneChange::Left, 0, 0, 1}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera();
        handler();
        TrafficPool& p = pool({-3.5, 0, 3.5}, 1);
        frames(1);
        TrafficCar& car = drive(p, 0, 1, 100);
        frames(30);
        car.laneChange = c.side;
        double brightest = 0, otherSide = 0;
        int steps = 0;
        while (car.laneChange != TrafficCar::LaneChange::Straight && steps < 1000) {
            frames(1);
            ++steps;
            if (car.laneChange != TrafficCar::LaneChange::Straight) {
                brightest = std::max(brightest, intensity(car.signalLights, c.blinking));
                otherSide = std::max(otherSide, intensity(car.signalLights, c.dark));
            }
        }
        ASSERT_LT(steps, 1000) << "the change ends";
        EXPECT_EQ(car.currentLane, c.toLane);
        EXPECT_NEAR(car.transform().position().x, p.laneMarkers[c.toLane]->transform().position().x, 0.5);
        EXPECT_EQ(car.signalsOn, TrafficCar::SignalsOn::Off);
        EXPECT_EQ(intensity(car.signalLights, 0) + intensity(car.signalLights, 1), 0) << "off at once";
        EXPECT_EQ(brightest, 1) << "its side blinked";
        EXPECT_EQ(otherSide, 0) << "the other side did not";
        frames(250);
        EXPECT_NEAR(angleBetween(car.transform().rotation(), Quat::identity()), 0, 0.01) << "straight again";
    }
}

TEST_F(TrafficCarTest, TwoWayTrafficKeepsItsLaneAndHeading) {
    camera();
    handler(Mode::TwoWay);
    TrafficPool& p = pool({-3.5, 3.5}, 2);
    frames(1);
    TrafficCar& oncoming = drive(p, 0, 0, 100);
    oncoming.transform().setRotation(Quat::euler(0, 180, 0));
    TrafficCar& along = drive(p, 1, 1, 100);
    for (int i = 0; i < 4; ++i) {
        oncoming.object().sendMessage("ChangeLines");  // as the player's high beams do
        along.changeLanes();
        frames(100);
    }
    EXPECT_NE(oncoming.laneChange, TrafficCar::LaneChange::Straight) << "the flag still flips";
    for (TrafficCar* car : {&oncoming, &along}) {
        EXPECT_EQ(car->signalsOn, TrafficCar::SignalsOn::Off) << "and nothing blinks";
        EXPECT_EQ(intensity(car->signalLights, 0) + intensity(car->signalLights, 1), 0);
    }
    EXPECT_EQ(oncoming.currentLane, 0);
    EXPECT_EQ(along.currentLane, 1);
    EXPECT_NEAR(oncoming.transform().position().x, -3.5, 1e-9);
    EXPECT_NEAR(along.transform().position().x, 3.5, 1e-9);
    EXPECT_NEAR(angleBetween(oncoming.transform().rotation(), Quat::euler(0, 180, 0)), 0, 1e-9);
    EXPECT_NEAR(angleBetween(along.transform().rotation(), Quat::identity()), 0, 1e-9);
    EXPECT_LT(oncoming.transform().position().z, 100);
    EXPECT_GT(along.transform().position().z, 100);
}

// A contact counts from 0.5 s after a placement; then the car stops for good, hazards on,
// until the pool places it again.
TEST_F(TrafficCarTest, ContactsStopTheCarOnlyAfterTheSpawnProtection) {
    struct Case {
        double sincePlacement;  // s
        bool stops;
    } cases[] = {{0.4, false}, {0.49, false}, {0.5, true}, {3.0, true}};
    for (const Case& c : cases) {
        engine.clearWorld();
        camera();
        handler();
        TrafficPool& p = pool({0.0}, 1);
        frames(1);
        TrafficCar& car = drive(p, 0, 0, 100);
        frames(10);
        car.spawnProtection = c.sincePlacement;
        // A post appears right in front of the car: the next step reports the contact.
        SceneObject& post = createObject("Post");
        post.transform().setPosition(car.transform().position() + Vec3(0, 0, 2.5));
        post.addComponent<BoxCollider>()->size = {1, 3, 1};
        frames(1);
        EXPECT_EQ(car.immobilized, c.stops) << c.sincePlacement;
        EXPECT_EQ(car.signalsOn, c.stops ? TrafficCar::SignalsOn::All : TrafficCar::SignalsOn::Off);
        if (!c.stops) continue;

        destroy(&post);
        const double speed = car.desiredSpeed;
        frames(100);
        EXPECT_LT(car.desiredSpeed, speed * 0.2) << "coasts to a stop";
        const Quat heading = car.transform().rotation();
        car.laneChange = TrafficCar::LaneChange::Right;
        frames(50);
        // A lane change would have turned it by almost 5 degrees by now.
        EXPECT_LT(angleBetween(car.transform().rotation(), heading), 0.5) << "no more steering";
        EXPECT_EQ(car.currentLane, 0);
        car.object().sendMessage("OnReAligned");
        EXPECT_FALSE(car.immobilized);
        EXPECT_EQ(car.signalsOn, TrafficCar::SignalsOn::Off);
        EXPECT_EQ(car.distance, 50);
        EXPECT_GE(car.maximumSpeed, 20);
        EXPECT_LE(car.maximumSpeed, 30);
    }
}

// Traffic lights light nothing; what shows of them is the glow of the lamps on the body:
// white head lamps and red tail lamps by night, dark lamps by day until the car brakes.
TEST_F(TrafficCarTest, EveryTrafficTemplatesLampsGlowWithItsLights) {
    struct Case {
        DayOrNight light;
        bool braking;
        float head, tail;  // expected glow of the head lamps (white) and the tail lamps' red
    } cases[] = {{DayOrNight::Night, false, 1, 0.6f}, {DayOrNight::Day, false, 0, 0}, {DayOrNight::Day, true, 0, 2}};
    for (const Case& c : cases) {
        for (int n = 1; n <= 14; ++n) {
            engine.clearWorld();
            camera();
            handler(Mode::OneWay, c.light);
            const std::string name = "TrafficCar" + std::to_string(n);
            SceneObject* o = instantiate(TemplateRef{"templates/" + name}, Vec3(0, 0, 50), Quat::identity());
            ASSERT_NE(o, nullptr) << name;
            auto* car = o->getComponent<TrafficCar>();
            car->immobilized = true;  // it stays where it is
            if (c.braking) car->distance = 20;
            frames(90);
            SCOPED_TRACE(name + " light " + std::to_string(int(c.light)) + " braking " + std::to_string(c.braking));
            auto* body = o->findChild("Body")->getComponent<MeshRenderer>();
            ASSERT_GE(body->materialCount(), 3);
            const Color head = body->sharedMaterialAt(1)->getColor("_EmissionColor");
            const Color tail = body->sharedMaterialAt(2)->getColor("_EmissionColor");
            EXPECT_NEAR(head.r, c.head, 1e-3);
            EXPECT_NEAR(head.b, c.head, 1e-3);
            EXPECT_NEAR(tail.r, c.tail, 1e-3);
            EXPECT_LT(tail.g, tail.r * 0.1 + 1e-6) << "tail lamps glow red";
            EXPECT_EQ(body->sharedMaterialAt(0)->getColor("_EmissionColor"), Color::black()) << "the body does not glow";
        }
    }
}

// The head lamps glare towards the drivers they face and the indicators blink through
// flares, brighter the nearer the camera, up to a limit; a lamp facing away shows none.
TEST_F(TrafficCarTest, HeadLampsGlareAndIndicatorsBlinkThroughTheirFlares) {
    auto flare = [](SceneObject& car, const char* lamp) {
        return car.findChild(lamp)->getComponent<LensFlare>()->brightness;
    };
    struct Case {
        DayOrNight light;
        bool oncoming;   // facing the camera
        double cameraZ;  // the car stands at z = 50
        bool glare;
    } cases[] = {
        {DayOrNight::Night, true, 0, true},
        {DayOrNight::Night, false, 0, false},
        {DayOrNight::Day, true, 0, false},
    };
    for (const Case& c : cases) {
        engine.clearWorld();
        camera(c.cameraZ);
        handler(Mode::TwoWay, c.light);
        SceneObject* o = instantiate(TemplateRef{"templates/TrafficCar1"}, Vec3(0, 0, 50),
                                     c.oncoming ? Quat::euler(0, 180, 0) : Quat::identity());
        ASSERT_NE(o, nullptr);
        o->getComponent<TrafficCar>()->immobilized = true;
        frames(60);
        SCOPED_TRACE(std::to_string(int(c.light)) + (c.oncoming ? " oncoming" : " ahead"));
        for (const char* lamp : {"HeadLightLeft", "HeadLightRight"}) {
            if (c.glare) {
                EXPECT_GT(flare(*o, lamp), 0.1) << lamp;
            } else {
                EXPECT_EQ(flare(*o, lamp), 0) << lamp;
            }
        }
        if (!c.glare) continue;
        // Nearer, brighter, up to the limit.
        const double far = flare(*o, "HeadLightLeft");
        moveCamera(42);
        frames(1);
        EXPECT_GT(flare(*o, "HeadLightLeft"), far);
        EXPECT_LE(flare(*o, "HeadLightLeft"), 0.4 + 1e-9);
    }

    // Seen from behind, the right rear indicator blinks and the left one stays dark.
    engine.clearWorld();
    camera(20);
    handler(Mode::OneWay, DayOrNight::Day);
    SceneObject* o = instantiate(TemplateRef{"templates/TrafficCar1"}, Vec3(0, 0, 50), Quat::identity());
    auto* car = o->getComponent<TrafficCar>();
    car->immobilized = true;
    car->signalsOn = TrafficCar::SignalsOn::Right;
    car->signalTimer = 0;
    frames(10);  // 0.2 s: the lit half
    EXPECT_GT(flare(*o, "SignalRearRight"), 0.1);
    EXPECT_EQ(flare(*o, "SignalRearLeft"), 0);
    EXPECT_EQ(flare(*o, "SignalFrontRight"), 0) << "faces away from the camera";
    frames(20);  // 0.6 s: the dark half
    EXPECT_EQ(flare(*o, "SignalRearRight"), 0);
}

}  // namespace

}  // namespace traffic
