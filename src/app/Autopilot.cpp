#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "streaming/KX_RoadPooling.h"
#include "streaming/KX_TrafficCar.h"
#include "streaming/KX_TrafficPooling.h"
#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_SceneManager.h"

using namespace engine;

namespace {
/// How far ahead traffic is considered for a pass, m.
constexpr double kPlanAhead = 90;
/// Lateral gain: metres of lane error to m/s of sideways speed wanted.
constexpr double kLateralGain = 0.9;
constexpr double kMaxLateralSpeed = 4.5;  // m/s
/// Degrees of heading error for full lock.
constexpr double kSteerDegreesForFullLock = 9;
}  // namespace

void Autopilot::describe(Fields& f) {
    f("cruiseSpeed", cruiseSpeed);
    f("passingGap", passingGap);
    f("keepRightOfCentre", keepRightOfCentre);
    f("car", car);
}

void Autopilot::gatherTraffic() {
    traffic_.clear();
    KX_TrafficPooling* pool = KX_TrafficPooling::Instance();
    if (!pool) return;
    for (const Ref<KX_TrafficCar>& ref : pool->_trafficCars) {
        KX_TrafficCar* t = ref.get();
        if (!t || !t->object().activeInHierarchy()) continue;
        Vec3 p = t->transform().position();
        double halfWidth = 1.0, halfLength = 2.3;
        if (BoxCollider* body = t->bodyCollider.get()) {
            Vec3 size = body->bounds().size();
            halfWidth = size.x * 0.5;
            halfLength = size.z * 0.5;
            p = body->bounds().center;
        }
        double vz = t->rigid ? t->rigid->velocity().z : 0.0;
        traffic_.push_back({p.x, p.z, halfWidth, halfLength, vz});
    }
}

Autopilot::Decision Autopilot::decide(const CarState& me, const std::vector<Obstacle>& traffic, const Road& road) {
    Decision d;
    double lo = road.minX + me.halfWidth + 0.4, hi = road.maxX - me.halfWidth - 0.4;
    if (keepRightOfCentre) lo = std::max(lo, me.halfWidth + 0.6);
    if (lo > hi) lo = hi = (road.minX + road.maxX) * 0.5;

    std::vector<double>& lanes = laneScratch_;
    lanes.clear();
    for (double lane : road.lanes)
        if (lane >= lo - 0.01 && lane <= hi + 0.01) lanes.push_back(lane);
    if (lanes.empty()) lanes.push_back(std::clamp(me.x, lo, hi));

    // Free road ahead in a lane: to the first car whose body overlaps the lane's corridor,
    // counting cars beside us (a negative gap) as blocking it now.
    auto gapIn = [&](double x, int* first, double* firstSpeed = nullptr) {
        double gap = kPlanAhead;
        for (size_t i = 0; i < traffic.size(); ++i) {
            const Obstacle& o = traffic[i];
            if (std::abs(o.x - x) >= o.halfWidth + me.halfWidth + 0.25) continue;
            double g = (o.z - o.halfLength) - (me.z + me.halfLength);
            if (g < -(o.halfLength * 2 + me.halfLength * 2 + 1.5)) continue;  // behind us
            if (o.speed < 0) g -= 30;  // oncoming traffic closes fast
            if (g < gap) {
                gap = g;
                if (first) *first = static_cast<int>(i);
                if (firstSpeed) *firstSpeed = o.speed;
            }
        }
        return gap;
    };

    size_t current = 0;
    for (size_t i = 1; i < lanes.size(); ++i)
        if (std::abs(lanes[i] - me.x) < std::abs(lanes[current] - me.x)) current = i;
    if (!lanePicked_) {
        preferredLane_ = lanes[current];
        lanePicked_ = true;
    }
    size_t target = current;
    for (size_t i = 0; i < lanes.size(); ++i)
        if (std::abs(lanes[i] - preferredLane_) < 0.01) target = i;

    // Pick the lane with the most room ahead, moving one lane at a time and only into a
    // lane that is clear beside us; staying costs nothing, changing needs a clear gain.
    // A lane's room counts what its first car will add by driving on for a few seconds.
    auto room = [&](double x) {
        double speed = me.vz;
        double gap = gapIn(x, nullptr, &speed);
        return gap >= kPlanAhead ? gap + 60 : gap + std::max(0.0, speed) * 3;
    };
    double bestScore = room(lanes[target]) + 25;
    for (size_t i = 0; i < lanes.size(); ++i) {
        if (i == target || (i + 1 != current && i != current + 1 && i != current)) continue;
        if (gapIn(lanes[i], nullptr) < 4) continue;  // someone is beside us there
        double gap = room(lanes[i]);
        if (gap > bestScore) {
            bestScore = gap;
            target = i;
        }
    }
    preferredLane_ = lanes[target];
    d.targetX = preferredLane_;

    // Brush past a slower car in a neighbouring lane: shift inside our own lane towards it,
    // so the gap between the bodies is `passingGap` while we pass.
    double brushReach = 1.6;  // m from the lane centre, still inside our own lane
    double bestBrush = 1e9;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const Obstacle& o = traffic[i];
        double dz = o.z - me.z;
        if (o.speed < 0 || dz < -(o.halfLength + me.halfLength) || dz > 30) continue;
        double offset = o.x - preferredLane_;
        double side = offset > 0 ? 1.0 : -1.0;
        double x = o.x - side * (o.halfWidth + me.halfWidth + passingGap);
        if (std::abs(x - preferredLane_) > brushReach || x < lo || x > hi) continue;
        if (std::abs(offset) < o.halfWidth + me.halfWidth) continue;  // it is in our lane
        // Nobody else may stand where the shifted car would be.
        bool clear = true;
        for (size_t k = 0; k < traffic.size() && clear; ++k) {
            if (k == i) continue;
            const Obstacle& other = traffic[k];
            if (std::abs(other.x - x) < other.halfWidth + me.halfWidth + 0.2 &&
                other.z + other.halfLength > me.z - me.halfLength - 2 && other.z - other.halfLength < me.z + 40)
                clear = false;
        }
        if (!clear) continue;
        if (dz < bestBrush) {
            bestBrush = dz;
            d.targetX = x;
            d.passing = static_cast<int>(i);
        }
    }

    // Speed: cruise, limited by the room ahead in the lanes we are in and moving to.
    double target_speed = cruiseSpeed / 3.6;
    for (double x : {me.x, d.targetX}) {
        int first = -1;
        double gap = gapIn(x, &first);
        if (first < 0) continue;
        const Obstacle& o = traffic[static_cast<size_t>(first)];
        double allowed = std::max(0.0, o.speed) + std::max(0.0, gap - 5.0) * 0.7;
        target_speed = std::min(target_speed, std::max(0.0, allowed));
    }

    // Steering: head for the sideways speed that closes the lane error.
    double lateral = std::clamp((d.targetX - me.x) * kLateralGain, -kMaxLateralSpeed, kMaxLateralSpeed);
    double desiredYaw = std::atan2(lateral, std::max(me.vz, 6.0)) * kRad2Deg;
    d.steer = std::clamp((desiredYaw - me.yawDegrees) / kSteerDegreesForFullLock, -1.0, 1.0);

    double error = target_speed - me.vz;
    d.gas = error > 0.5 ? 1.0 : (error > 0 ? 0.4 : 0.0);
    // Braking at a crawl would engage reverse: the car coasts there instead.
    d.brake = (error < -1.5 && me.vz > 6) ? std::clamp(-error / 8, 0.2, 1.0) : 0.0;
    return d;
}

void Autopilot::onLateFrame() {
    VMX_CarControllerV3* c = car.get();
    if (!c) {
        if (VMX_SceneManager* sm = VMX_SceneManager::Instance()) c = sm->activePlayerVehicle.get();
        car = c;
        if (!c) return;
    }
    if (!c->canControl) return;

    const Transform& t = c->transform();
    Vec3 p = t.position();
    Vec3 v = c->rigid ? c->rigid->velocity() : Vec3{};
    double yaw = t.eulerAngles().y;
    if (yaw > 180) yaw -= 360;
    CarState me{p.x, p.z, v.x, v.z, yaw, 0.95, 2.3};

    Road& road = road_;
    road.minX = -13.5;
    road.maxX = 13.5;
    road.lanes.clear();
    // The scene's road pool, searched once: a search walks every component of the scene.
    if (!roads_) roads_ = findObjectOfType<KX_RoadPooling>();
    if (KX_RoadPooling* roads = roads_.get()) road.minX = -(road.maxX = roads->roadWidth);
    if (KX_TrafficPooling* pool = KX_TrafficPooling::Instance())
        for (auto& line : pool->lines)
            if (line) road.lanes.push_back(line->transform().position().x);
    std::sort(road.lanes.begin(), road.lanes.end());
    if (!road.lanes.empty()) {
        road.minX = std::max(road.minX, road.lanes.front() - 1.9);
        road.maxX = std::min(road.maxX, road.lanes.back() + 1.9);
    }

    gatherTraffic();
    Decision d = decide(me, traffic_, road);
    c->steerInput = d.steer;
    c->gasInput = d.gas;
    c->brakeInput = d.brake;
    c->handbrakeInput = 0;
    c->boostInput = 1;
}
