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
/// A pass is over once the target is this far behind the car's rear, m.
constexpr double kPassClearance = 2.5;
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
    trafficRefs_.clear();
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
        trafficRefs_.push_back(ref);
    }
}

Autopilot::Decision Autopilot::decide(const CarState& me, const std::vector<Obstacle>& traffic, const Road& road) {
    Decision d;
    const double sideMargin = me.halfWidth + 0.4;
    double lo = road.minX + sideMargin, hi = road.maxX - sideMargin;
    if (keepRightOfCentre) lo = std::max(lo, me.halfWidth + 0.6);
    if (lo > hi) lo = hi = (road.minX + road.maxX) * 0.5;

    // The lane to come back to when nothing is in the way: the nearest allowed one.
    if (!lanePicked_ || preferredLane_ < lo - 0.01 || preferredLane_ > hi + 0.01) {
        double best = std::clamp(me.x, lo, hi), bestDist = 1e9;
        for (double lane : road.lanes)
            if (lane >= lo - 0.01 && lane <= hi + 0.01 && std::abs(lane - me.x) < bestDist) {
                best = lane;
                bestDist = std::abs(lane - me.x);
            }
        preferredLane_ = best;
        lanePicked_ = true;
    }

    auto corridorFree = [&](double x, double zFrom, double zTo, int skip) {
        for (size_t i = 0; i < traffic.size(); ++i) {
            if (static_cast<int>(i) == skip) continue;
            const Obstacle& o = traffic[i];
            if (o.z + o.halfLength < zFrom || o.z - o.halfLength > zTo) continue;
            if (std::abs(o.x - x) < o.halfWidth + me.halfWidth + 0.5) return false;
        }
        return true;
    };

    // Keep an ongoing pass until the target is behind us.
    int passing = -1;
    if (passTarget_) {
        for (size_t i = 0; i < trafficRefs_.size(); ++i)
            if (trafficRefs_[i] == passTarget_) passing = static_cast<int>(i);
        if (passing >= 0) {
            const Obstacle& o = traffic[static_cast<size_t>(passing)];
            if (o.z + o.halfLength + kPassClearance < me.z - me.halfLength) passing = -1;
        }
        if (passing < 0) passTarget_ = nullptr;
    }

    // Otherwise pick the nearest car ahead near our path and pass it close on a free side.
    if (passing < 0) {
        // The car most in the way: near ahead and near our line; cars in far lanes count
        // as further away, so the nearest car in our own lane comes first.
        int candidate = -1;
        double best = 1e9;
        for (size_t i = 0; i < traffic.size(); ++i) {
            const Obstacle& o = traffic[i];
            double dz = o.z - me.z;
            if (dz < me.halfLength || dz > kPlanAhead || o.speed < 0) continue;
            double offLine = std::max(0.0, std::abs(o.x - me.x) - (o.halfWidth + me.halfWidth));
            if (offLine > 5) continue;
            double score = dz + 8 * offLine;
            if (score < best) {
                best = score;
                candidate = static_cast<int>(i);
            }
        }
        if (candidate >= 0) {
            const Obstacle& o = traffic[static_cast<size_t>(candidate)];
            double closing = std::max(1.0, me.vz - o.speed);
            // The stretch the pass takes: from now until we are past it, plus reaction room.
            double zTo = o.z + o.halfLength + 12 + closing;
            int bestSide = 0;
            double bestCost = 1e9;
            for (int side : {-1, 1}) {
                double x = o.x + side * (o.halfWidth + me.halfWidth + passingGap);
                if (x < lo || x > hi) continue;
                if (!corridorFree(x, me.z, zTo, candidate)) continue;
                double cost = std::abs(x - me.x);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestSide = side;
                }
            }
            if (bestSide != 0) {
                passing = candidate;
                passSide_ = bestSide;
                passTarget_ = trafficRefs_.empty() ? Ref<KX_TrafficCar>() : trafficRefs_[static_cast<size_t>(candidate)];
            }
        }
    }

    d.passing = passing;
    if (passing >= 0) {
        const Obstacle& o = traffic[static_cast<size_t>(passing)];
        d.targetX = std::clamp(o.x + passSide_ * (o.halfWidth + me.halfWidth + passingGap), lo, hi);
        preferredLane_ = d.targetX;  // settle where the pass left us rather than weaving back
        lanePicked_ = false;
    } else {
        d.targetX = preferredLane_;
    }

    // Speed: cruise, but never into a car in the corridor we are about to use.
    double target = cruiseSpeed / 3.6;
    double corridorLo = std::min(me.x, d.targetX) - me.halfWidth - 0.2;
    double corridorHi = std::max(me.x, d.targetX) + me.halfWidth + 0.2;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const Obstacle& o = traffic[i];
        double gap = (o.z - o.halfLength) - (me.z + me.halfLength);
        if (gap < -1.0 || gap > 120) continue;
        // The car being passed is in the way only until we are beside its line.
        double lo2 = corridorLo, hi2 = corridorHi;
        if (static_cast<int>(i) == passing) {
            lo2 = me.x - me.halfWidth - 0.1;
            hi2 = me.x + me.halfWidth + 0.1;
        }
        if (o.x + o.halfWidth < lo2 || o.x - o.halfWidth > hi2) continue;
        // Close to the speed of the car ahead with about 1 s of headroom per 10 m/s.
        double allowed = o.speed + std::max(0.0, gap - 6.0) * 0.6;
        target = std::min(target, std::max(0.0, allowed));
    }
    if (passing >= 0) {
        // While alongside, don't crawl: hold at least the target's speed plus a margin.
        const Obstacle& o = traffic[static_cast<size_t>(passing)];
        if (std::abs(me.x - d.targetX) < 0.8) target = std::max(target, std::min(cruiseSpeed / 3.6, o.speed + 6));
    }

    // Steering: head for the sideways speed that closes the lane error.
    double lateral = std::clamp((d.targetX - me.x) * kLateralGain, -kMaxLateralSpeed, kMaxLateralSpeed);
    double desiredYaw = std::atan2(lateral, std::max(me.vz, 6.0)) * kRad2Deg;
    d.steer = std::clamp((desiredYaw - me.yawDegrees) / kSteerDegreesForFullLock, -1.0, 1.0);

    double error = target - me.vz;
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

    Road road{-13.5, 13.5, {}};
    if (auto* roads = findObjectOfType<KX_RoadPooling>()) road.minX = -(road.maxX = roads->roadWidth);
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
