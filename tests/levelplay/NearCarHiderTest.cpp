// Cars passing through the camera: which are not drawn (keyed on the distance from the camera
// to the car's box, less the near clip distance), when they come back, and that only what the
// hider switched off is switched on again.

#include <memory>

#include "levelplay/NearCarHider.h"
#include "traffic/TrafficFixture.h"

namespace levelplay {
using namespace engine;

namespace {

class NearCarHiderTest : public traffic::StreamingTest {
protected:
    /// A camera at (0, 1.2, 0) looking along +z, near plane 0.3 m, and a pool of two parked
    /// cars, each given a 2 x 1.5 x 4.5 m body mesh centred on the car.
    void SetUp() override {
        traffic::StreamingTest::SetUp();
        SceneObject& cam = camera();
        cam.transform().setPosition({0, 1.2, 0});
        eye = cam.getComponent<Camera>();
        eye->nearClipPlane = 0.3;
        pool_ = &pool({0, 3.5}, 2);
        frames(1);
        for (const Ref<traffic::TrafficCar>& car : pool_->pooledCars) {
            SceneObject& body = createObject("Body", &car->object());
            body.transform().setLocalScale({2, 1.5, 4.5});
            body.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
            body.addComponent<MeshRenderer>();
        }
    }

    /// Car `index` driving with its centre at (x, 0.75, z), standing still.
    SceneObject& place(size_t index, double x, double z) {
        traffic::TrafficCar& car = *pool_->pooledCars.at(index);
        car.object().setActive(true);
        car.maximumSpeed = 0;
        car.transform().setPositionAndRotation({x, 0.75, z}, Quat::identity());
        return car.object();
    }
    static MeshRenderer& body(SceneObject& car) { return *car.findChild("Body")->getComponent<MeshRenderer>(); }

    Camera* eye = nullptr;
    traffic::TrafficPool* pool_ = nullptr;
    NearCarHider hider;
};

}  // namespace

TEST_F(NearCarHiderTest, HidesACarAtTheCameraAndDrawsOneAFewMetresAhead) {
    // The car is 4.5 m long: its rear is at z - 2.25. The default clearance is 1.5 m past
    // the 0.3 m near plane, so a car is hidden while its box is nearer than 1.8 m.
    struct Case {
        const char* what;
        double x, z;  // the car's centre, m
        bool hidden;
    } cases[] = {
        {"the camera inside the car", 0, 1.0, true},
        {"the camera just behind its rear", 0, 2.25 + 0.5, true},
        {"its rear 1.7 m ahead", 0, 2.25 + 1.7, true},
        {"its rear 1.9 m ahead", 0, 2.25 + 1.9, false},
        {"a few metres ahead", 0, 2.25 + 4, false},
        {"a lane over, beside the camera", 3.5, 0, false},
        {"level with the camera's side, 0.8 m off it", 1.8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NearCarHider fresh;
        SceneObject& car = place(0, c.x, c.z);
        fresh.update(*eye, nullptr);
        EXPECT_EQ(fresh.isHidden(car), c.hidden);
        EXPECT_EQ(body(car).enabled(), !c.hidden);
        fresh.showAll();
        EXPECT_TRUE(body(car).enabled());
    }
}

TEST_F(NearCarHiderTest, ComesBackOnlyPastTheHysteresisAndKeepsWhatOthersSwitchedOff) {
    SceneObject& car = place(0, 0, 1);
    // A part someone else switched off before the car came near.
    SceneObject& extra = createObject("Extra", &car);
    extra.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
    auto* off = extra.addComponent<MeshRenderer>();
    off->setEnabled(false);

    hider.update(*eye, nullptr);
    ASSERT_TRUE(hider.isHidden(car));
    // Rear 1.9 m past the near plane's clearance edge but inside the hysteresis (2.3 m).
    car.transform().setPosition({0, 0.75, 2.25 + 0.3 + 1.9});
    hider.update(*eye, nullptr);
    EXPECT_TRUE(hider.isHidden(car)) << "a car at the edge does not flicker";
    car.transform().setPosition({0, 0.75, 2.25 + 0.3 + 2.4});
    hider.update(*eye, nullptr);
    EXPECT_FALSE(hider.isHidden(car));
    EXPECT_TRUE(body(car).enabled());
    EXPECT_FALSE(off->enabled()) << "only what the hider switched off comes back";
}

TEST_F(NearCarHiderTest, ACarPutAwayWhileHiddenIsDrawnWhenItComesBack) {
    SceneObject& car = place(0, 0, 1);
    hider.update(*eye, nullptr);
    ASSERT_FALSE(body(car).enabled());
    car.setActive(false);  // the pool parks it
    hider.update(*eye, nullptr);
    EXPECT_FALSE(hider.isHidden(car));
    car.transform().setPosition({0, 0.75, 200});
    car.setActive(true);
    EXPECT_TRUE(body(car).enabled());
}

TEST_F(NearCarHiderTest, NeverHidesTheFollowedCarAndAZeroClearanceKeysOnTheNearPlaneAlone) {
    SceneObject& followed = place(0, 0, 1);
    hider.update(*eye, &followed);
    EXPECT_FALSE(hider.isHidden(followed));
    EXPECT_TRUE(body(followed).enabled());

    SceneObject& other = place(1, 0, 2.25 + 1.0);  // rear 1 m ahead
    hider.update(*eye, &followed, 0.0);
    EXPECT_FALSE(hider.isHidden(other)) << "1 m ahead is past a near plane of 0.3 m";
    other.transform().setPosition({0, 0.75, 2.25 + 0.2});
    hider.update(*eye, &followed, 0.0);
    EXPECT_TRUE(hider.isHidden(other)) << "0.2 m ahead is inside the near plane";
}

}  // namespace levelplay
