#pragma once
// The chase camera on the level camera "KX_Camera". Three views: Top (high behind the road
// centre, looking down), TPS (low behind the car at its wheel-camera marker) and FPS (at its
// hood-camera marker). It follows with an exponential smoothing that never overshoots,
// blends the field of view per view, shakes with speed, keeps the sound listener beside the
// car, and after a crash drifts on past the wreck. Cars passing through it are not drawn
// while they do (NearCarHider). It does nothing while the intro marker
// "KX_CameraPointStart" exists: the intro removing it is the hand-over.
//
// Positions m, speeds km/h, angles degrees, times game seconds.

#include <array>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "levelplay/NearCarHider.h"

namespace vehicle {
class HoodCameraMarker;
}
namespace vehicle {
class WheelCameraMarker;
}

namespace levelplay {
class PlayerHandler;

class ChaseCamera : public engine::Component {
public:
    enum class CameraMode { Top, TPS, FPS };

    // ---- Set by the scene --------------------------------------------------------------
    /// The field of view the camera eases towards, and that of each view, degrees.
    double targetFieldOfView = 50;
    double topFOV = 48;
    double tpsFOV = 55;
    double fpsFOV = 65;
    /// Top view: distance behind along the view direction (10 in Bomb mode) and height, m.
    double distance = 8;
    double height = 8.5;
    /// Top view pitch, degrees; TPS pitches a quarter of it.
    double rotation = 30;
    /// Shake strength per km/h, m.
    double maxShakeAmount = 0;

    // ---- State -----------------------------------------------------------------------------
    /// The intro marker; while it exists the camera does nothing.
    engine::Ref<engine::SceneObject> startMarker;
    /// The view drawn this frame.
    CameraMode cameraMode = CameraMode::Top;
    /// The sound listener's object, a child of the camera.
    engine::Ref<engine::SceneObject> audioListener;
    /// The requested view, 0 to 2; becomes cameraMode at the end of each frame.
    int requestedView = 0;
    /// Where the FPS and the TPS views sit on the followed car.
    engine::Ref<vehicle::HoodCameraMarker> hoodMarker;
    engine::Ref<vehicle::WheelCameraMarker> wheelMarker;
    /// The followed car and its body.
    engine::Ref<engine::SceneObject> playerCar;
    engine::Ref<engine::PhysicsBody> playerBody;
    /// The player car crashed: the camera drifts on.
    bool playerCrashed = false;
    /// The camera component this moves.
    engine::Ref<engine::Camera> camera;
    /// Where the view wants the camera this frame, and last frame's camera and target, m.
    engine::Vec3 targetPosition;
    engine::Vec3 pastFollowerPosition;
    engine::Vec3 pastTargetPosition;
    /// The camera's z advance during the last frame, and its z at the end of it, m.
    double lastAdvance = 0;
    double lastZ = 0;
    /// Smoothed speed of the player car, km/h.
    double speed = 0;
    /// Shown in the FPS view only.
    engine::Ref<engine::SceneObject> mirrors;

    /// Next view: Top, TPS, FPS, Top...
    void nextView();
    void drawTopView();
    void drawTpsView();
    void drawFpsView();
    /// The smoothed camera position heading for `targetPosition`; the current position when
    /// the game is frozen or any input is not a finite number.
    engine::Vec3 smoothApproach(engine::Vec3 pastPosition, engine::Vec3 pastTargetPosition, engine::Vec3 targetPosition,
                                double delta) const;
    void onPlayerSpawned(PlayerHandler* player);
    void onPlayerCrashed(PlayerHandler* player);

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ChaseCamera>& t);
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onLateFrame() override;
    /// The cars not drawn while they pass through the camera.
    NearCarHider& nearCars() { return nearCars_; }

private:
    bool introRunning() const { return static_cast<bool>(startMarker); }
    /// Follow strength ramp: 0 until 1.5 s after the level loaded, full 0.85 s later.
    static double ramp();
    void turnTowards(const engine::Quat& target);
    void drawView();
    void setMirrorsActive(bool active);
    void follow();

    engine::SubscriptionId spawnedSubscription_ = 0;
    engine::SubscriptionId diedSubscription_ = 0;
    NearCarHider nearCars_;
};

}  // namespace levelplay

template <>
struct engine::EnumNames<levelplay::ChaseCamera::CameraMode> {
    static constexpr std::array names{"Top", "TPS", "FPS"};
};
