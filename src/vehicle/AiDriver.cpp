/*
 * Drives a car by writing gas, brake, steering and direction into its controller on physics steps.
 * A step first settles the start hold, then turns the route into steering and pedals, casts rays
 * for obstacles, copies the outputs to the controller and checks for a standstill. The rays are
 * cast after navigation, so their correction reaches the steering one step later; a direction
 * change by the stuck check likewise shows in the next step. Brake zone triggers only store a
 * speed, which navigation reads when it sets the pedals.
 */
#include "vehicle/AiDriver.h"

#include <algorithm>
#include <cmath>

#include "kit/LevelRules.h"
#include "kit/RunState.h"
#include "vehicle/AiWaypoints.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"

namespace vehicle {
using namespace engine;

namespace {

/// Below these the car counts as stuck: km/h, and m/s along its nose.
constexpr double kStuckSpeed = 5;
constexpr double kStuckForward = 1;
/// Stuck time after which it backs up, and after which it tries forwards again, s.
constexpr double kBackUpAfter = 4;
constexpr double kForwardAgainAfter = 6;
/// Speed at which a backing car has clearly got free, km/h.
constexpr double kFreeSpeed = 25;
/// Rays that hit this car's own parts go on from just past them, this many times at most.
constexpr int kOwnHitsSkipped = 3;

}  // namespace

void AiDriver::describe(Fields& f) {
    f("carController", carController);
    f("rigid", rigid);
    f("waypointsContainer", waypointsContainer);
    f("currentWaypoint", currentWaypoint);
    f("obstacleLayers", obstacleLayers);
    f("wideRayLength", wideRayLength);
    f("tightRayLength", tightRayLength);
    f("sideRayLength", sideRayLength);
    f("rayInput", rayInput);
    f("raycasting", raycasting);
    f("resetTime", resetTime);
    f("steerInput", steerInput);
    f("gasInput", gasInput);
    f("brakeInput", brakeInput);
    f("limitSpeed", limitSpeed);
    f("maximumSpeed", maximumSpeed);
    f("smoothedSteer", smoothedSteer);
    f("maximumSpeedInBrakeZone", maximumSpeedInBrakeZone);
    f("inBrakeZone", inBrakeZone);
    f("lap", lap);
    f("totalWaypointPassed", totalWaypointPassed);
    f("nextWaypointPassRadius", nextWaypointPassRadius);
    f("ignoreWaypointNow", ignoreWaypointNow);
    f("startSpeed", startSpeed);
}

// ---- The rules -------------------------------------------------------------------------------

double AiDriver::rayLength(size_t i) const {
    // The index pairs follow the order of kRays: 0 and 1 are the wide rays, 2 and 3 the tight
    // ones, the rest the side ones. Reordering that table means changing this line too.
    return static_cast<double>(i < 2 ? wideRayLength : i < 4 ? tightRayLength : sideRayLength);
}

double AiDriver::rayPull(size_t i, double distance, double length) {
    // The pull fades linearly: the 7 degree ray hitting at 5 m of 20 gives -0.75, a push to the
    // left. A ray of zero length counts as hit at its end and pulls nothing.
    return mathf::lerp(kRays[i].pullAtZero, 0, length > 0 ? distance / length : 1);
}

double AiDriver::speedCapFactor(double speed, double cap) {
    // The line runs from 10 down to 0 and is cut at 1, so only the last tenth below the cap
    // matters: at a cap of 100, speed 90 gives 1, 95 gives 0.5 and 100 gives 0. A cap of zero or
    // less cuts the gas entirely.
    return cap > 0 ? mathf::clamp01(mathf::lerp(10, 0, speed / cap)) : 0.0;
}

AiDriver::Pedals AiDriver::routePedals(double n, double rays, double steer, double speed, bool changingGear,
                                       double brakeZoneSpeed) {
    Pedals p{};
    // A zone speed of zero or less means no zone. In a 50 km/h zone, a car at 75 brakes at 0.5 and
    // one at 25 gets half gas.
    if (brakeZoneSpeed > 0) {
        p.brake = mathf::lerp(0, 1, (speed - brakeZoneSpeed) / brakeZoneSpeed);
        p.gas = changingGear ? 0 : mathf::lerp(1, 0, speed / brakeZoneSpeed);
        return p;
    }
    // Braking a little into bends, never at walking pace.
    p.brake = speed < 25 ? 0 : mathf::lerp(0, 0.25, std::fabs(steer));
    if (changingGear) p.gas = 0;
    else if (speed < 10) p.gas = 1;
    else p.gas = mathf::clamp(1 - (std::fabs(n / 5) - std::fabs(rays / 5)), 0.5, 1);
    return p;
}

// ---- Life cycle -------------------------------------------------------------------------------

void AiDriver::onCreate() {
    CarController* car = getComponent<CarController>();
    carController = car;
    rigid = getComponent<PhysicsBody>();
    // Without a controller the driver is still set up, but its physics step returns at once.
    if (car) {
        // The controller ignores the keyboard and announces no player car; its engine runs
        // from the start, as an AI car's does.
        car->externalController = true;
        car->fuelInput = 1;
        car->engineRunning = true;
    }
    waypointsContainer = AiWaypoints::find();
    SceneObject& nav = createObject("Navigator", &object());
    nav.transform().setLocalPosition(Vec3{});
    auto* agent = nav.addComponent<NavMeshAgent>();
    agent->radius = 1;
    agent->speed = 1;
    agent->height = 1;
    agent->avoidancePriority = 99;
    // The car moves the agent; the agent only says where it would go.
    agent->updatePosition = false;
    navigatorObject = &nav;
    navigator = agent;
    runState_ = kit::RunState::instance();
}

void AiDriver::onFirstFrame() {
    // A start speed of 0 leaves the body's velocity alone.
    if (PhysicsBody* body = rigid.get(); body && startSpeed > 0)
        body->setVelocity(transform().forward() * startSpeed);
}

void AiDriver::onFrame() {
    // The agent rides on the car's centre line at the front axle.
    SceneObject* nav = navigatorObject.get();
    const CarController* car = carController.get();
    const CarWheel* wheel = car ? car->frontLeftWheel.get() : nullptr;
    if (!nav || !wheel) return;
    const Vec3 axle = wheel->transform().localPosition();
    nav->transform().setLocalPosition(Vec3(0, axle.y, axle.z));
}

void AiDriver::holdForStart(CarController& car) {
    // The level holds every car for its start: an opponent rolls with the player and is let
    // go with it, once; a car stopped later (at the finish) stays stopped.
    if (released_) return;
    // With no run state there is nothing to wait for: the hold ends at once and the controller's
    // own setting stays.
    const kit::RunState* run = runState_.get();
    if (run && !run->gameStarted) {
        car.canControl = false;
        return;
    }
    if (run) car.canControl = true;
    released_ = true;
}

void AiDriver::onPhysicsStep() {
    CarController* car = carController.get();
    if (!car) return;
    // Must come before the control test, since it is what gives control back when the run starts.
    holdForStart(*car);
    if (!car->canControl) return;
    navigate(*car);
    // Navigation switches the component off when there is no usable route; stopping here keeps the
    // rest of this step from driving on old outputs.
    if (!enabled()) return;
    castRays(*car);
    applyOutputs(*car);
    checkStuck(*car);
}

// ---- Navigation ---------------------------------------------------------------------------------

bool AiDriver::waypointPosition(Vec3& at) const {
    const AiWaypoints* route = waypointsContainer.get();
    return route && route->position(currentWaypoint, at);
}

void AiDriver::navigate(CarController& car) {
    const AiWaypoints* route = waypointsContainer.get();
    if (!route) {
        log("Waypoints Container Couldn't Found!");
        setEnabled(false);
        return;
    }
    if (route->count() == 0) {
        log("Waypoints Container Doesn't Have Any Waypoints!");
        setEnabled(false);
        return;
    }
    // The point count can change between steps, so the index is brought back into range. The empty
    // route was ruled out above, because clamping needs an upper bound of at least 0.
    currentWaypoint = std::clamp(currentWaypoint, 0, route->count() - 1);
    Vec3 target;
    const bool targetKnown = route->position(currentWaypoint, target);
    const Transform& t = transform();
    const Vec3 here = t.position();
    // A missing point is replaced by one straight ahead at twice the pass radius, 80 m by default.
    // On level ground the car therefore holds its heading and does not count the point as passed.
    if (!targetKnown) target = here + t.forward() * static_cast<double>(nextWaypointPassRadius) * 2;
    // The point takes the car's height, so that a route drawn above or below the road does not add
    // to the distance tested below.
    const Vec3 w = t.inverseTransformPoint(Vec3(target.x, here.y, target.z));

    Vec3 desired;
    NavMeshAgent* agent = navigator.get();
    if (agent && agent->hasPath()) desired = agent->desiredVelocity();
    else desired = Vec3(target.x - here.x, 0, target.z - here.z).normalized() * (agent ? agent->speed : 1.0);
    // The sideways part of the wanted direction, in the car's own axes, becomes the steering. At
    // unit length, a direction 30 degrees to the right gives 0.5 times 1.5, or 0.75; full lock
    // comes at about 42 degrees.
    const double n = mathf::clamp(1.5 * t.inverseTransformDirection(desired).x, -1, 1);
    // The agent is sent a destination only when the point changes, not on each step. The initial
    // -1 matches no index, so the first point is sent too.
    if (agent && destinationSetFor_ != currentWaypoint) {
        agent->setDestination(target);
        destinationSetFor_ = currentWaypoint;
    }

    const bool forwards = car.state.direction == 1;
    // Strong rays replace the route instead of adding to it: n 0.4 with rays -0.7 steers -0.7. In
    // reverse both signs flip, giving 0.3, because a backing car swings its nose the other way for
    // the same wheel angle.
    const double s = forwards ? (ignoreWaypointNow ? rayInput : n + rayInput) : -n - rayInput;
    steerInput = mathf::clamp(s, -1, 1);
    const Pedals p = routePedals(n, rayInput, steerInput, car.state.speed, car.state.changingGear,
                                 inBrakeZone ? maximumSpeedInBrakeZone : 0);
    gasInput = p.gas;
    brakeInput = p.brake;

    // Tested after the outputs are set, so the new point is steered for from the next step. On a
    // route of five points, passing index 4 returns to 0 and adds a lap.
    if (w.length() < nextWaypointPassRadius) {
        currentWaypoint += 1;
        totalWaypointPassed += 1;
        if (currentWaypoint >= route->count()) {
            currentWaypoint = 0;
            lap += 1;
        }
    }
}

// ---- Rays -------------------------------------------------------------------------------------

void AiDriver::castRays(CarController& car) {
    const Transform& t = transform();
    const CarWheel* wheel = car.frontLeftWheel.get();
    const Vec3 here = t.position();
    // Rays start at the front left wheel's height, or at the car's own height when it has no such
    // wheel.
    const Vec3 origin(here.x, wheel ? wheel->transform().position().y : here.y, here.z);
    const PhysicsBody* own = rigid.get();
    raycasting = false;
    rayInput = 0;
    for (size_t i = 0; i < kRays.size(); ++i) {
        const double length = rayLength(i);
        const Vec3 direction = Quat::angleAxis(kRays[i].angle, t.up()) * t.forward();
        Vec3 from = origin;
        double travelled = 0;
        RaycastHit hit;
        bool found = false;
        // One cast plus three retries; if all four hit this car, the ray counts as clear.
        for (int tries = 0; tries <= kOwnHitsSkipped; ++tries) {
            if (!Physics::raycast(from, direction, hit, length - travelled, obstacleLayers, false)) break;
            if (!own || hit.body != own) {
                found = true;
                break;
            }
            // One of this car's own colliders: look on past it.
            travelled += hit.distance + 0.01;
            from = origin + direction * travelled;
        }
        if (!found) continue;
        raycasting = true;
        // Pulls add up, so equal hits on both sides cancel out. Hits at 10 m of 20 on the 25 and 7
        // degree rays give -0.25 and -0.5, together -0.75, which is enough to override the route.
        rayInput += rayPull(i, travelled + hit.distance, length);
    }
    ignoreWaypointNow = raycasting && std::fabs(rayInput) > 0.5;
}

// ---- Outputs and recovery --------------------------------------------------------------------------

void AiDriver::applyOutputs(CarController& car) {
    const bool forwards = car.state.direction == 1;
    double gas = forwards ? gasInput : 0;
    // The cap applies only to driving forwards; in reverse the gas is already 0.
    if (forwards && limitSpeed) gas *= speedCapFactor(car.state.speed, maximumSpeed);
    car.gasInput = gas;
    // The blend covers a share of the remaining gap on each step: with a step of 0.02 s that is
    // 0.4, so from 0 towards 1 the steering goes 0.4, then 0.64.
    car.steerInput = smoothedSteer ? mathf::lerp(car.steerInput, steerInput, Time::fixedDeltaTime() * 20) : steerInput;
    // Backing up, the gas pedal's value goes to the brake, which drives the automatic box
    // backwards.
    car.brakeInput = forwards ? brakeInput : gasInput;
}

void AiDriver::checkStuck(CarController& car) {
    // The clock only pauses while the car moves faster than this; it is cleared when forward
    // driving is restored below. Short standstills therefore add up.
    if (car.state.speed <= kStuckSpeed && car.forwardVelocity() < kStuckForward) resetTime += Time::fixedDeltaTime();
    if (resetTime >= kBackUpAfter) car.state.direction = -1;
    // Runs after the reverse test so that it wins once both limits are reached. A car that stays
    // slow backs up at 4 s and is put forwards again at 6 s; reaching 25 km/h ends the attempt
    // sooner.
    if (resetTime >= kForwardAgainAfter || car.state.speed >= kFreeSpeed) {
        car.state.direction = 1;
        resetTime = 0;
    }
}

// ---- Brake zones and cones ------------------------------------------------------------------------

void AiDriver::onTriggerEnter(Collider& other) {
    const AiBrakeZone* zone = other.object().getComponent<AiBrakeZone>();
    if (!zone) return;
    inBrakeZone = true;
    // The speed is copied on entry, so the zone entered last sets the target.
    maximumSpeedInBrakeZone = zone->targetSpeed;
}

void AiDriver::onTriggerExit(Collider& other) {
    if (!other.object().getComponent<AiBrakeZone>()) return;
    maximumSpeedInBrakeZone = 0;
    inBrakeZone = false;
}

void AiDriver::onContactEnter(const Contact& contact) {
    if (!kit::activeLevelRules().aiKnocksConesAway) return;
    SceneObject* cone = contact.object;
    if (!cone || !cone->compareTag("Cone")) return;
    log("collision" + std::string(cone->tag()));
    // The cone is switched off, not destroyed, so its object remains in the scene.
    cone->setActive(false);
}

}  // namespace vehicle
