#pragma once
// The computer driver of a race opponent (or the police car): a second component on a
// CarController's object that writes the car's raw inputs every physics step instead of a
// player. It heads for the scene's route point by point, steers away from what its six rays
// find ahead and beside, slows down in brake zones, caps its own speed when asked, backs up
// when it is stuck, and knocks the cones of the cone level out of its way.
//
// The navigation agent on its "Navigator" child gives the direction to the current point
// where the scene has a walkable mesh around the car; on the open highway, with none, the
// car heads straight for the point. Speeds km/h, distances m, times game seconds.

#include <array>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace kit {
class RunState;
}

namespace vehicle {
class CarController;
class AiWaypoints;

class AiDriver : public engine::Component {
public:
    engine::Ref<CarController> carController;
    engine::Ref<engine::PhysicsBody> rigid;
    /// The scene's route, found at creation.
    engine::Ref<AiWaypoints> waypointsContainer;
    /// Index of the route point being driven to.
    int currentWaypoint = 0;
    /// Layers the rays can hit.
    engine::LayerMask obstacleLayers = engine::kAllLayers;
    /// Lengths of the rays, m: the two at ±25°, the two at ±7° and the two at ±90°.
    int wideRayLength = 20;
    int tightRayLength = 20;
    int sideRayLength = 3;
    /// Steering correction from the rays, positive = steer right.
    double rayInput = 0;
    /// Some ray hit an obstacle this step.
    bool raycasting = false;
    /// Time spent stuck, s.
    double resetTime = 0;
    /// The driver's outputs: steering -1..1, gas 0..1, brake 0..1.
    double steerInput = 0;
    double gasInput = 0;
    double brakeInput = 0;
    /// Caps the speed at maximumSpeed (km/h).
    bool limitSpeed = false;
    double maximumSpeed = 100;
    /// Blends the car's steering towards the driver's instead of setting it.
    bool smoothedSteer = true;
    /// Target speed of the brake zone the car is in, km/h; 0 outside.
    double maximumSpeedInBrakeZone = 0;
    bool inBrakeZone = false;
    /// Completed passes over the route, and route points passed so far.
    int lap = 0;
    int totalWaypointPassed = 0;
    /// A route point counts as passed closer than this, m.
    int nextWaypointPassRadius = 40;
    /// The rays' correction is strong enough to override the route.
    bool ignoreWaypointNow = false;
    engine::Ref<engine::NavMeshAgent> navigator;
    engine::Ref<engine::SceneObject> navigatorObject;
    /// Speed the car rolls forward at while the level holds it at the start, m/s; the
    /// player car rolls at the flow controller's start speed, and a rival beside it should too.
    double startSpeed = 0;

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onContactEnter(const engine::Contact& contact) override;

    // ---- The rules, as plain functions of their inputs ----------------------------------
    /// The six rays: angle about the up axis (degrees, positive = right) and the pull of a hit
    /// at distance 0 (the pull fades to nothing at the ray's end).
    struct Ray {
        double angle;
        double pullAtZero;
    };
    static constexpr std::array<Ray, 6> kRays{{{25, -0.5}, {-25, 0.5}, {7, -1}, {-7, 1}, {90, -1}, {-90, 1}}};
    /// Length of ray i, m.
    double rayLength(size_t i) const;
    /// Steering pull of ray i hitting at `distance` of its `length`.
    static double rayPull(size_t i, double distance, double length);
    /// Gas multiplier of the speed cap: full up to 90 % of the cap, none at it.
    static double speedCapFactor(double speed, double cap);
    /// Gas and brake of the route step: `n` the route's steering, `speed` km/h.
    struct Pedals {
        double gas, brake;
    };
    static Pedals routePedals(double n, double rayInput, double steer, double speed, bool changingGear,
                              double brakeZoneSpeed);

private:
    void holdForStart(CarController& car);
    void navigate(CarController& car);
    void castRays(CarController& car);
    void applyOutputs(CarController& car);
    void checkStuck(CarController& car);
    bool waypointPosition(engine::Vec3& at) const;

    engine::Ref<kit::RunState> runState_;
    /// The level's start hold has been seen to end (or there is none).
    bool released_ = false;
    int destinationSetFor_ = -1;  // the route point the agent was last sent to
};

}  // namespace vehicle
