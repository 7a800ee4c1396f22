// The chase camera: the view per level, switching, following, and input that must never
// move it.

#include <cmath>
#include <limits>

#include "levelplay/LevelplayFixture.h"
#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "levelplay/ChaseCamera.h"

namespace levelplay {
using namespace engine;

namespace {

using View = ChaseCamera::CameraMode;

// Each test loads a real level, usually waits for the intro to release the camera, then changes
// the car, the speed or the view and compares camera positions after a set number of frames. The
// camera is looked up by name on each call, so the accessors stay right after another level is
// loaded; they need a loaded level, as they do not check for a missing camera.
class ChaseCameraTest : public LevelplayTest {
protected:
    ChaseCamera& chase() { return *find("KX_Camera")->getComponent<ChaseCamera>(); }
    Transform& cameraTransform() { return find("KX_Camera")->transform(); }
    /// Runs the level until the intro has handed the camera over.
    void afterIntro(int level) {
        loadLevel(level);
        // The marker's disappearance is the sign that the intro is over. The limit of 400 frames
        // turns an intro that never ends into a failed assertion instead of an endless loop.
        for (int i = 0; i < 400 && find("KX_CameraPointStart"); ++i) frames(1);
        ASSERT_EQ(find("KX_CameraPointStart"), nullptr);
        frames(2);
    }
};

}  // namespace

TEST_F(ChaseCameraTest, StartsInTheLevelsViewAndOnlyLevelTwelveShowsTheButton) {
    // Indexed by level number, so entry 0 is only a filler: level 1 reads views[1], TPS, and level
    // 12 reads views[12], Top.
    const View views[13] = {View::Top, View::TPS, View::Top, View::Top, View::TPS, View::Top, View::Top,
                            View::TPS, View::TPS, View::TPS, View::TPS, View::Top, View::Top};
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level);
        frames(1);
        EXPECT_EQ(chase().requestedView, static_cast<int>(views[level]));
        SceneObject& button = *find("Change Camera");
        // The components are switched off rather than the object, which is why find() still
        // returns the button in levels that do not show it.
        EXPECT_EQ(button.getComponent<Image>()->enabled(), level == 12);
        EXPECT_EQ(button.getComponent<Button>()->enabled(), level == 12);
        EXPECT_EQ(button.findChild("Text")->getComponent<Text>()->enabled(), level == 12) << "its caption goes with it";
        SceneObject& camera = *find("KX_Camera");
        ASSERT_NE(camera.findChild("Audio Listener"), nullptr);
        EXPECT_NE(camera.findChild("Audio Listener")->getComponent<AudioListener>(), nullptr);
        frames(1);
        EXPECT_EQ(camera.getComponent<AudioListener>(), nullptr) << "the camera's own listener is replaced";
    }
}

TEST_F(ChaseCameraTest, ChangeCameraCyclesTopTpsFpsTop) {
    afterIntro(12);
    ChaseCamera& c = chase();
    ASSERT_EQ(c.cameraMode, View::Top);
    const View expected[] = {View::TPS, View::FPS, View::Top};
    for (View v : expected) {
        c.nextView();
        frames(1);
        EXPECT_EQ(c.cameraMode, v);
    }
}

TEST_F(ChaseCameraTest, FollowsInEachViewAndKeepsTheListenerBesideTheCar) {
    afterIntro(12);
    ChaseCamera& c = chase();
    const Transform& car = flow().player->transform();
    const Vec3 p = car.position();
    // Only x changes, so whatever the camera does sideways comes from this shift.
    flow().player->transform().setPosition({3.5, p.y, p.z});
    seconds(3);
    // Guards the next check: if the car had drifted back to the centre, a camera at x = 0 would
    // prove nothing.
    ASSERT_GT(car.position().x, 1);
    EXPECT_NEAR(cameraTransform().position().x, 0, 0.01) << "Top stays over the centre line";
    EXPECT_NEAR(cameraTransform().position().y, c.height, 1.0);

    c.nextView();  // TPS
    seconds(3);
    const Vec3 wheelMarker = flow().player->findChild("WheelCamera")->transform().position();
    // The wide tolerance allows for smoothing, which lets the camera trail the moving marker. The
    // hood view below has none and must match to 1e-9.
    EXPECT_NEAR(cameraTransform().position().z, wheelMarker.z, 1.5);
    EXPECT_NEAR(find("KX_Camera")->getComponent<Camera>()->fieldOfView, c.tpsFOV, 0.1);

    c.nextView();  // FPS: on the hood marker, no smoothing
    frames(2);
    const Vec3 hood = flow().player->findChild("HoodCamera")->transform().position();
    EXPECT_LT((cameraTransform().position() - hood).length(), 1e-9);

    // The listener mixes two sources: sideways it sits with the car, along the road with the
    // camera.
    const Vec3 listener = find("KX_Camera")->findChild("Audio Listener")->transform().position();
    EXPECT_NEAR(listener.x, car.position().x, 1e-9);
    EXPECT_NEAR(listener.z, cameraTransform().position().z, 1e-9);
}

TEST_F(ChaseCameraTest, ACarWithoutTheViewsMarkerShowsTopFromTheNextFrame) {
    afterIntro(1);
    ChaseCamera& c = chase();
    ASSERT_EQ(c.cameraMode, View::TPS);
    // The fallback takes two frames: the first changes only the requested view to Top, the second
    // makes it the current one.
    c.wheelMarker = nullptr;
    frames(1);
    EXPECT_EQ(c.requestedView, static_cast<int>(View::Top));
    frames(1);
    EXPECT_EQ(c.cameraMode, View::Top);
}

TEST_F(ChaseCameraTest, StandsStillAtZeroSpeedAndWhileFrozen) {
    afterIntro(2);
    holdCar(0);
    chase().speed = 0;
    frames(1);
    const Vec3 still = cameraTransform().position();
    frames(30);
    EXPECT_EQ(cameraTransform().position(), still) << "no follow strength at 0 km/h";

    // With the speed back at 80 there is follow strength again, so only the zero time scale can be
    // holding the camera still.
    chase().speed = 80;
    Time::setTimeScale(0);
    frames(30);
    EXPECT_EQ(cameraTransform().position(), still) << "paused";
}

TEST_F(ChaseCameraTest, NonFiniteSmoothingInputNeverMovesTheCamera) {
    afterIntro(2);
    ChaseCamera& c = chase();
    const Vec3 here = cameraTransform().position();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The good values place the old camera 1 behind here and let the target move from 7 to 8
    // ahead. Each case below spoils some of them.
    const Vec3 past = here + Vec3(0, 0, -1), pastTarget = here + Vec3(0, 0, 7), target = here + Vec3(0, 0, 8);
    struct Case {
        const char* what;
        Vec3 past, pastTarget, target;
        double delta;
    };
    // Bad input must return the current position, not the past one or the target. An exactly zero
    // target is refused as well, though it is finite. In the overflowing case each value is finite
    // but the target's step is 2e308, beyond the largest double, so checking the arguments alone
    // would not catch it.
    const Case cases[] = {
        {"NaN target", past, pastTarget, {nan, 1, 1}, 4},
        {"infinite past position", {1, inf, 1}, pastTarget, target, 4},
        {"NaN past target", past, {1, 1, nan}, target, 4},
        {"NaN strength", past, pastTarget, target, nan},
        {"infinite strength", past, pastTarget, target, inf},
        {"no strength", past, pastTarget, target, 0},
        {"zero target", past, pastTarget, Vec3::zero(), 4},
        {"overflowing step", past, {-1e308, 0, 1}, {1e308, 0, 1}, 1e-300},
    };
    for (const Case& k : cases) EXPECT_EQ(c.smoothApproach(k.past, k.pastTarget, k.target, k.delta), here) << k.what;

    const Vec3 moved = c.smoothApproach(past, pastTarget, target, 4);
    EXPECT_NE(moved, here) << "finite input does move it";
    EXPECT_GT(moved.z, past.z);
    EXPECT_LT(moved.z, target.z) << "and never past the target";
}

TEST_F(ChaseCameraTest, DriftsOnPastTheWreck) {
    afterIntro(2);
    seconds(2);
    player().loseRun();
    // Checked before any frame runs: losing the run must tell the camera at once.
    EXPECT_TRUE(chase().playerCrashed);
    frames(1);
    const double advance = chase().lastAdvance;
    ASSERT_GT(advance, 0);
    const double z = cameraTransform().position().z;
    frames(10);
    // Ten frames must add exactly ten times the same advance, so the drift neither slows down nor
    // follows the wreck.
    EXPECT_NEAR(cameraTransform().position().z - z, 10 * advance, 1e-9);
}

}  // namespace levelplay

namespace levelplay {

TEST_F(ChaseCameraTest, LeavesUndrawnARivalPassingThroughItButKeepsOneAheadOfTheHoodInSight) {
    afterIntro(1);
    ASSERT_EQ(chase().cameraMode, View::TPS);
    holdCar(0);
    // A rival: a car of its own, not the followed one, with a 2 x 1.5 x 4.5 m body.
    SceneObject& rival = createObject("Rival");
    rival.addComponent<vehicle::CarController>();
    SceneObject& body = createObject("Body", &rival);
    // Scaling the cube gives a half length of 2.25, the figure used below to turn a gap to the
    // rear face into a distance to the centre.
    body.transform().setLocalScale({2, 1.5, 4.5});
    body.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
    auto* look = body.addComponent<MeshRenderer>();
    // Places the body's centre relative to the camera. It sits 0.5 below the eye and is 0.75 high
    // above its centre, so with ahead = 0 the eye is 0.25 under the roof, inside the body.
    auto putAt = [&](double ahead) {
        const Vec3 eye = cameraTransform().position();
        rival.transform().setPositionAndRotation({eye.x, eye.y - 0.5, eye.z + ahead}, Quat::identity());
    };
    // The camera looks the scene's cars over once a second.
    for (int i = 0; i < 60; ++i) {
        // Repeated every frame so that the rival stays around the camera whenever the look-over
        // happens.
        putAt(0);
        frames(1);
    }
    EXPECT_FALSE(look->enabled()) << "the camera is inside it";
    // The centre is 10.25 ahead, which puts the rear face 8 ahead of the camera.
    putAt(2.25 + 8);
    frames(1);
    EXPECT_TRUE(look->enabled()) << "eight metres ahead";

    chase().nextView();  // FPS: the camera sits inside the car's own body
    frames(2);
    ASSERT_EQ(chase().cameraMode, View::FPS);
    putAt(2.25 + 1);
    frames(1);
    EXPECT_TRUE(look->enabled()) << "a metre ahead of the hood is the car about to be hit";
    putAt(0);
    frames(1);
    EXPECT_FALSE(look->enabled());
}

}  // namespace levelplay
