// The level's opening shot and its hand-over to the chase camera.

#include "levelplay/LevelplayFixture.h"
#include "levels/IntroCamera.h"
#include "levelplay/ChaseCamera.h"

namespace levels {
using namespace engine;

namespace {

class IntroCameraTest : public levelplay::LevelplayTest {
protected:
    SceneObject& camera() { return *find("KX_Camera"); }
};

void expectNear(Vec3 a, Vec3 b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(IntroCameraTest, ShowsTheCarFromTheLevelsAngle) {
    struct Case {
        int level;
        Vec3 offset;   // from the car, in its axes, m
        Vec3 forward;  // where the camera looks
    };
    const Case cases[] = {
        {7, {0, 20, 0}, {0, -1, 0}},    // straight down from above
        {2, {0, 0.3, 5}, {0, 0, -1}},   // from ahead, looking back, just above the road
        {3, {0, 0.3, 5}, {0, 0, -1}},
        {12, {0, 3, -17}, Quat::euler(10, 0, 0) * Vec3::forward()},
        // Beside the front wheel: the table's half metre below the car's origin would be
        // under the road (our cars stand with their origin on it), so the shot, like the
        // ones at the origin's height, stays 0.3 m above it.
        {1, {1.5, 0.3, -0.1}, Quat::euler(0, -20, 0) * Vec3::forward()},
        {5, {-1.5, 0.3, -2.3}, Quat::euler(0, 20, 0) * Vec3::forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        loadLevel(c.level);
        frames(1);
        SceneObject* marker = find("KX_CameraPointStart");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->parent(), flow().player.get()) << "the marker rides with the car";
        frames(10);
        const Transform& car = flow().player->transform();
        expectNear(marker->transform().localPosition(), c.offset, 1e-9);
        expectNear(camera().transform().position(), car.transformPoint(c.offset), 0.5);
        // Set once, then riding with the car as it pitches on its springs.
        expectNear(camera().transform().forward(), c.forward, 0.03);
    }
}

TEST_F(IntroCameraTest, HandsOverAtGo) {
    loadLevel(2);
    frames(1);
    ASSERT_NE(find("KX_CameraPointStart"), nullptr);
    levelplay::ChaseCamera* chase = camera().getComponent<levelplay::ChaseCamera>();

    // The shot is game time: frozen, it lasts, and so does the hold.
    Time::setTimeScale(0);
    frames(300);
    EXPECT_NE(find("KX_CameraPointStart"), nullptr);
    EXPECT_FALSE(flow().run().gameStarted);
    Time::setTimeScale(1);

    // The shot lasts as long as the start hold: never driven from it, never a moving clock under it.
    int framesToGo = 0;
    while (!flow().run().gameStarted && framesToGo < 400) {
        EXPECT_NE(find("KX_CameraPointStart"), nullptr) << "the shot ended before go, at frame " << framesToGo;
        frames(1);
        ++framesToGo;
    }
    ASSERT_TRUE(flow().run().gameStarted);
    EXPECT_NEAR(framesToGo * 0.02, levelplay::LevelFlow::kStartHold, 0.05);
    frames(2);
    EXPECT_EQ(find("KX_CameraPointStart"), nullptr) << "the camera hands over at go";
    EXPECT_EQ(find("Intro"), nullptr) << "the intro removes itself";
    EXPECT_FALSE(chase->startMarker) << "the chase camera sees the marker gone";

    // From here the chase camera places the camera: high behind the car.
    seconds(3);
    const Vec3 cam = camera().transform().position();
    const Vec3 car = flow().player->transform().position();
    EXPECT_LT(cam.z, car.z);
    EXPECT_NEAR(cam.y, chase->height, 1.0);
}

TEST_F(IntroCameraTest, WaitsForAMarkerWithoutTakingTheCar) {
    loadLevel(5);
    find("KX_CameraPointStart")->setActive(false);
    frames(5);
    IntroCamera* intro = find("Intro")->getComponent<IntroCamera>();
    EXPECT_FALSE(intro->playerCar) << "no marker, no shot to set up";
    EXPECT_FALSE(intro->isInvoking());
}

}  // namespace levels
