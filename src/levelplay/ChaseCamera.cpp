/*
 * Moves the level camera after the car in the late-frame pass, once the intro marker is gone.
 * Spawn and crash events supply the car and end the following; physics steps feed a smoothed speed
 * that sets how tightly the camera follows. Each frame follow() eases the field of view, lets the
 * current view place the camera, then stores camera and target positions for the next frame's
 * smoothing. View changes are only requested; follow() adopts them after drawing, so they show one
 * frame later.
 */
#include "levelplay/ChaseCamera.h"

#include <vector>

#include <algorithm>
#include <cmath>

#include "kit/LevelRules.h"
#include "kit/RunState.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "vehicle/CarController.h"
#include "vehicle/HoodCameraMarker.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/WheelCameraMarker.h"

namespace levelplay {
using namespace engine;

namespace {

/// s after the level loads before the camera starts following.
constexpr double kFollowDelay = 1.5;
/// s over which the follow strength grows to its full value.
constexpr double kRampLength = 0.85;
/// m/s the camera creeps forward while it does not follow yet.
constexpr double kCreepSpeed = 3;

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Falls back to default settings when none could be loaded, so callers can read a switch without a
// null check.
const kit::HighwaySettings& kit() {
    static const kit::HighwaySettings defaults;
    const kit::HighwaySettings* loaded = kit::HighwaySettings::instance();
    return loaded ? *loaded : defaults;
}

}  // namespace

void ChaseCamera::describe(Fields& f) {
    f("targetFieldOfView", targetFieldOfView);
    f("topFOV", topFOV);
    f("tpsFOV", tpsFOV);
    f("fpsFOV", fpsFOV);
    f("distance", distance);
    f("height", height);
    f("rotation", rotation);
    f("maxShakeAmount", maxShakeAmount);
    f("KX_CameraPointStart", startMarker);
    f("cameraMode", cameraMode);
    f("audioListener", audioListener);
    f("cameraSwitchCount", requestedView);
    f("hoodCam", hoodMarker);
    f("tpsCam", wheelMarker);
    f("playerCar", playerCar);
    f("playerRigid", playerBody);
    f("gameover", playerCrashed);
    f("cam", camera);
    f("targetPosition", targetPosition);
    f("pastFollowerPosition", pastFollowerPosition);
    f("pastTargetPosition", pastTargetPosition);
    f("currentT", lastAdvance);
    f("oldT", lastZ);
    f("speed", speed);
    f("mirrors", mirrors);
}

void ChaseCamera::messages(MessageTable<ChaseCamera>& t) { t.on<&ChaseCamera::nextView>("ChangeCamera"); }

// Only the request changes here. follow() copies it into cameraMode while the car is followed, so
// a request made before that waits.
void ChaseCamera::nextView() {
    requestedView += 1;
    if (requestedView > 2) requestedView = 0;
}

// ---- Life cycle ----------------------------------------------------------------------------

void ChaseCamera::onEnable() {
    spawnedSubscription_ = PlayerHandler::playerSpawned.subscribe([this](PlayerHandler* p) { onPlayerSpawned(p); });
    diedSubscription_ = PlayerHandler::playerDied.subscribe([this](PlayerHandler* p) { onPlayerCrashed(p); });
}

void ChaseCamera::onDisable() {
    // Cars hidden at this moment would otherwise stay undrawn, as no further update runs to show
    // them again.
    nearCars_.showAll();
    PlayerHandler::playerSpawned.unsubscribe(spawnedSubscription_);
    PlayerHandler::playerDied.unsubscribe(diedSubscription_);
}

void ChaseCamera::onFirstFrame() {
    startMarker = find("KX_CameraPointStart");
    camera = getComponent<Camera>();

    // The world is heard from beside the car, not from up where the camera flies.
    if (AudioListener* own = getComponent<AudioListener>()) {
        own->setEnabled(false);
        destroy(own);
    }
    SceneObject& listener = createObject("Audio Listener", &object());
    listener.addComponent<AudioListener>();
    audioListener = &listener;

    if (const kit::RunState* run = kit::RunState::instance(); run && run->mode == kit::RunState::Mode::Bomb)
        distance = 10;
    const kit::LevelRules& rules = kit::activeLevelRules();
    // cameraMode itself is left alone, so the first followed frame still draws the old mode before
    // this one takes over.
    requestedView = static_cast<int>(rules.startsInTpsView ? CameraMode::TPS : CameraMode::Top);
    // The whole button goes, its caption too; the object stays active, since pausing and
    // resuming switch the HUD's first children back on.
    if (SceneObject* button = find("Change Camera")) {
        const bool shown = rules.showsChangeCameraButton;
        if (Image* image = button->getComponent<Image>()) image->setEnabled(shown);
        if (Button* press = button->getComponent<Button>()) press->setEnabled(shown);
        std::vector<Text*> captions;
        button->getComponentsInChildren<Text>(captions, true);
        for (Text* caption : captions) caption->setEnabled(shown);
    }
}

void ChaseCamera::onPlayerSpawned(PlayerHandler* player) {
    if (!player) return;
    SceneObject& car = player->object();
    playerCar = &car;
    playerBody = car.getComponent<PhysicsBody>();
    // The car's parts may not be active yet while it is being created.
    hoodMarker = car.getComponentInChildren<vehicle::HoodCameraMarker>(true);
    wheelMarker = car.getComponentInChildren<vehicle::WheelCameraMarker>(true);
    if (SceneObject* found = find("Mirrors")) mirrors = found;
}

void ChaseCamera::onPlayerCrashed(PlayerHandler*) { playerCrashed = true; }

// ---- Every frame and step --------------------------------------------------------------------

void ChaseCamera::onFrame() {
    const vehicle::VehicleSettings* settings = vehicle::VehicleSettings::instance();
    if (settings && Input::getKeyDown(settings->changeCameraKB)) nextView();
}

void ChaseCamera::onPhysicsStep() {
    const PhysicsBody* body = playerBody.get();
    if (!body || introRunning()) return;
    // Converts m/s to km/h (25 m/s is 90) and closes half the gap per second, so braking or a
    // crash changes the follow strength gradually.
    speed = mathf::lerp(speed, body->velocity().length() * 3.6, 0.5 * Time::deltaTime());
}

// Gives 0 to 0.85, not 0 to 1: 2 s after loading it is 0.5, and from 2.35 s on it stays at 0.85.
// The views multiply their follow rate by it.
double ChaseCamera::ramp() { return mathf::clamp(Time::timeSinceLevelLoad() - kFollowDelay, 0, kRampLength); }

// The camera must be moved before the near cars are checked, because the check works from the
// camera's position in this frame.
void ChaseCamera::onLateFrame() {
    follow();
    // Only a drawn frame shows which cars are drawn.
    if (!Window::keepsLooks()) return;
    // The intro flies the camera past the cars on purpose.
    if (introRunning()) return;
    if (const Camera* c = camera.get()) {
        // The FPS view sits inside the car's own body: nothing passes through it that has not
        // hit the car first, and a car it is about to hit must stay in sight.
        nearCars_.update(*c, playerCar.get(), cameraMode == CameraMode::FPS ? 0.0 : nearCars_.clearance);
    }
}

void ChaseCamera::follow() {
    if (introRunning()) return;
    SceneObject* car = playerCar.get();
    // Covers a car whose spawn event did not reach this camera. Following starts on the next
    // frame, and the view markers are not looked up here.
    if (!car) {
        if (vehicle::CarController* any = findObjectOfType<vehicle::CarController>()) {
            playerCar = &any->object();
            playerBody = any->getComponent<PhysicsBody>();
        }
        return;
    }
    PhysicsBody* body = car->getComponent<PhysicsBody>();
    if (playerBody.get() != body) playerBody = body;
    if (!camera) camera = getComponent<Camera>();

    Transform& t = transform();
    const double dt = Time::deltaTime();
    // A car without a physics body is never followed; the camera then keeps creeping forward as it
    // does during the delay.
    if (body && Time::timeSinceLevelLoad() >= kFollowDelay) {
        if (Camera* c = camera.get()) c->fieldOfView = mathf::lerp(c->fieldOfView, targetFieldOfView, 3 * dt);
        if (!playerCrashed) {
            drawView();
            // The offset comes after the camera was placed, so it acts through pastTargetPosition
            // in the next frame's smoothing. Its length is at most speed times maxShakeAmount:
            // 0.001 at 100 km/h gives up to 0.1 m.
            if (kit().shakeCamera) targetPosition += LooksRandom::insideUnitSphere() * (speed * maxShakeAmount);
        } else if (Time::timeScale() >= 1) {
            // Keep the last frame's advance: the camera glides on past the wreck.
            t.setPosition(t.position() + Vec3(0, 0, std::max(lastAdvance, 0.0)));
        }
        // Comes after drawView() so that a fallback to Top requested there is adopted in the same
        // pass and drawn on the next frame.
        cameraMode = static_cast<CameraMode>(requestedView);
    } else {
        t.setPosition(t.position() + Vec3(0, 0, kCreepSpeed * dt));
    }

    const Vec3 p = t.position();
    if (SceneObject* listener = audioListener.get())
        listener->transform().setPosition(Vec3(car->transform().position().x, p.y, p.z));
    // Stored after every move, creeping included, because smoothApproach() needs the previous
    // camera and target as a pair. Updating them before the view is drawn would make the target
    // look motionless.
    pastFollowerPosition = p;
    pastTargetPosition = targetPosition;
    lastAdvance = p.z - lastZ;
    lastZ = p.z;
}

// A view whose marker the car lacks draws nothing this frame and requests Top instead. TPS leaves
// the mirrors as they are: a single step of nextView() reaches it from Top, which has switched
// them off.
void ChaseCamera::drawView() {
    switch (cameraMode) {
        case CameraMode::FPS:
            if (hoodMarker) {
                drawFpsView();
                setMirrorsActive(true);
            } else {
                requestedView = static_cast<int>(CameraMode::Top);
            }
            break;
        case CameraMode::TPS:
            if (wheelMarker) drawTpsView();
            else requestedView = static_cast<int>(CameraMode::Top);
            break;
        case CameraMode::Top:
            drawTopView();
            setMirrorsActive(false);
            break;
    }
}

void ChaseCamera::setMirrorsActive(bool active) {
    if (SceneObject* m = mirrors.get(); m && m->activeSelf() != active) m->setActive(active);
}

// Covers a share of the remaining turn each frame, about 1/30 at 60 frames per second, so a change
// of view swings the camera round instead of snapping it.
void ChaseCamera::turnTowards(const Quat& target) {
    transform().setRotation(lerp(transform().rotation(), target, 2 * Time::deltaTime()));
}

// ---- The three views ---------------------------------------------------------------------------

void ChaseCamera::drawTopView() {
    const SceneObject* car = playerCar.get();
    if (introRunning() || !car) return;
    turnTowards(Quat::euler(rotation, 0, 0));
    const Vec3 c = car->transform().position();
    // Over the centre line whatever lane the car is in.
    targetPosition = Vec3(0, c.y, c.z) - transform().forward() * distance;
    // Replaces the height that stepping back along the view gave, so distance counts only along
    // the road: 8 m at a pitch of 30 degrees aims about 6.9 m behind the car. The height is a
    // world height, not one above the car.
    targetPosition.y = height;
    // At a steady speed the camera trails its target by the car's speed divided by this rate. Both
    // grow with speed, so the lag stays near 3.3 m once the ramp is full.
    transform().setPosition(smoothApproach(pastFollowerPosition, pastTargetPosition, targetPosition, speed / 10 * ramp()));
    targetFieldOfView = topFOV;
}

void ChaseCamera::drawTpsView() {
    const SceneObject* car = playerCar.get();
    const vehicle::WheelCameraMarker* marker = wheelMarker.get();
    if (introRunning() || !car || !marker) return;
    turnTowards(Quat::euler(rotation / 4, 0, 0));
    const Vec3 m = marker->transform().position();
    targetPosition = Vec3(car->transform().position().x, m.y, m.z);
    // The rate is over three times that of the Top view, which cuts the steady lag to about 1 m.
    // Sideways the target is the car's own centre, while height and depth come from the marker.
    transform().setPosition(smoothApproach(pastFollowerPosition, pastTargetPosition, targetPosition, speed / 3 * ramp()));
    targetFieldOfView = tpsFOV;
}

// Sits exactly on the marker without smoothing, since any lag would shift the view within the car.
// Only the rotation is eased.
void ChaseCamera::drawFpsView() {
    const vehicle::HoodCameraMarker* marker = hoodMarker.get();
    if (introRunning() || !marker) return;
    Transform& t = transform();
    turnTowards(Quat::identity());
    if (const PhysicsBody* body = playerBody.get(); body && kit().tiltCamera) {
        // Yaw and roll into the car's sideways motion.
        const Vec3 v = t.inverseTransformDirection(body->velocity());
        // Yaw and roll are set afresh from the sideways speed, half a degree per m/s: drifting
        // right at 2 m/s yaws 1 degree and rolls -1. The pitch keeps its eased value.
        t.setLocalEulerAngles(Vec3(t.localEulerAngles().x, 0.5 * v.x, -0.5 * v.x));
    }
    targetPosition = marker->transform().position();
    t.setPosition(targetPosition);
    targetFieldOfView = fpsFOV;
}

// Solves the exponential pursuit of a target that moves evenly from pastTarget to target during
// the frame, so the result depends little on the frame rate. On one axis, with t = 0.5, the camera
// and old target at 0 and the new target at 1: v is 2, f is 2, and the result is 1 - 2 + 2 *
// 0.607, about 0.21.
Vec3 ChaseCamera::smoothApproach(Vec3 pastPosition, Vec3 pastTarget, Vec3 target, double delta) const {
    const Vec3 current = transform().position();
    const Vec3 zero = Vec3::zero();
    if (Time::timeScale() == 0 || !std::isfinite(delta) || delta == 0) return current;
    // A zero vector stands for a position not recorded yet, as on the first followed frame, when
    // no earlier target exists. Smoothing from it would pull the camera towards the world origin.
    if (pastPosition == zero || pastTarget == zero || target == zero) return current;
    // One NaN would stay in the camera's position for good: such input never moves it.
    if (!isFinite(pastPosition) || !isFinite(pastTarget) || !isFinite(target)) return current;

    // The small addend keeps the division below finite when the frame time is 0.
    const double t = Time::deltaTime() * delta + 0.00001;
    const Vec3 v = (target - pastTarget) / t;
    const Vec3 f = pastPosition - pastTarget + v;
    const Vec3 result = target - v + f * std::exp(-t);
    if (!isFinite(result) || result == zero) return current;
    return result;
}

}  // namespace levelplay
