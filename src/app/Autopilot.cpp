#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
// TRACE-BEGIN
#include <cstdio>
#include <cstdlib>
// TRACE-END

#include "levelplay/KX_GamePlayHandler.h"
#include "platform/physics.h"
#include "streaming/KX_RoadPooling.h"
#include "streaming/KX_TrafficCar.h"
#include "streaming/KX_TrafficPooling.h"
#include "vehicle/VMX_CarControllerV3.h"
#include "vehicle/VMX_MobileButtons.h"
#include "vehicle/VMX_SceneManager.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VMX_UIController.h"

using namespace engine;

namespace {
double envOr(const char* n, double v) { const char* e = std::getenv(n); return e ? std::atof(e) : v; }
/// How far ahead traffic is planned around, m: traffic appears up to 300 m ahead of the camera.
static const double kPlanAhead = envOr("kPlanAhead", 220);
/// The lane plan looks this many steps of this many seconds ahead.
constexpr int kPlanSteps = 24;
static const double kPlanStep = envOr("kPlanStep", 0.25);
/// What a lane change costs a plan, m: changes that gain nothing are not made.
static const double kChangeCost = envOr("kChangeCost", 10);
/// What staying on the lane it is heading for is worth, m, and more so once on its way.
static const double kLoyalty = envOr("kLoyalty", 10);
static const double kCommitment = envOr("kCommitment", 40);
/// What a metre of free road ahead in a lane is worth to a plan, m.
static const double kRoomWorth = envOr("kRoomWorth", 0.05);
/// Plans that brake first: for up to this many seconds, at this deceleration (m/s^2), and
/// what a second of braking costs a plan, m.
static const double kBrakingPlans = envOr("kBrakingPlans", 2);
static const double kPlanBrake = envOr("kPlanBrake", 8);
static const double kBrakingCost = envOr("kBrakingCost", 5);
/// No plan brakes below this speed, m/s.
static const double kSlowestPlanned = envOr("kSlowestPlanned", 8);
/// What a step behind a slower car is worth, against one at full speed, for each km/h it does.
static const double kFollowWorth = envOr("kFollowWorth", 1.0);
/// It plans to come no closer to a slower car ahead than it covers in this time, s.
static const double kReactionTime = envOr("kReactionTime", 0.35);
/// How fast it gets faster flat out, roughly, m/s^2.
static const double kAccel = envOr("kAccel", 4);
/// Lateral gain: metres of lane error to m/s of sideways speed wanted.
static const double kLateralGain = envOr("kLateralGain", 0.9);
static const double kMaxLateralSpeed = envOr("kMaxLateralSpeed", 4.5);  // m/s
/// Sideways deceleration it plans with as it arrives in a lane, m/s^2.
static const double kLateralDecel = envOr("kLateralDecel", 2.5);
/// Sideways speed a lane change is planned with, m/s.
static const double kLaneChangeSpeed = envOr("kLaneChangeSpeed", 2.6);
/// Degrees of heading error for full lock.
static const double kSteerDegreesForFullLock = envOr("kSteerDegreesForFullLock", 9);
/// Side room that counts a car as being in a lane's corridor, m.
static const double kCorridor = envOr("kCorridor", 0.25);
/// Side room it wants beside a car while it moves across that car's lane, m.
static const double kCrossingRoom = envOr("kCrossingRoom", 0.45);
/// Deceleration it plans to brake with, m/s^2; the car can do about twice that.
static const double kPlanningDecel = envOr("kPlanningDecel", 10);
/// Deceleration of a full brake, m/s^2.
static const double kFullBrakeDecel = envOr("kFullBrakeDecel", 25);
/// Deceleration needed to keep behind a car from which it lets go of the gas, and from
/// which it brakes, m/s^2.
static const double kCoastFrom = envOr("kCoastFrom", 6);
static const double kBrakeFrom = envOr("kBrakeFrom", 8);
/// From a decision to the brake biting: the button's ramp and a frame or two, s.
static const double kControlLag = envOr("kControlLag", 0.3);
/// Traffic senses the car ahead up to three of its lengths beyond its front and then
/// almost stops; it does so this long before it gets there, s.
static const double kQueueWarning = envOr("kQueueWarning", 2.5);
static const double kQueueSpeed = envOr("kQueueSpeed", 2);  // m/s

/// The high beam reaches 20 m ahead of the car's centre; this far beyond its front, m.
static const double kFlashReach = envOr("kFlashReach", 17);

/// Traffic changes lanes turned by 5 degrees: its sideways pace against its speed, at least.
static const double kLaneDriftShare = envOr("kLaneDriftShare", 0.06);

/// Gap it keeps behind a car it follows, m.
double followGap(double speed) { return 5 + 0.3 * std::max(0.0, speed); }

/// Side distance from the band [from, to] to the part of the road an obstacle takes (both
/// lanes while it changes), m.
double sideDistance(const Autopilot::Obstacle& o, double from, double to) {
    double lo = o.x, hi = o.x;
    if (o.changingLane) {
        lo = std::min(lo, o.toX);
        hi = std::max(hi, o.toX);
    }
    return std::max({lo - o.halfWidth - to, from - hi - o.halfWidth, 0.0});
}
double sideDistance(const Autopilot::Obstacle& o, double x) { return sideDistance(o, x, x); }

/// Where a car that changes lanes will be sideways after t seconds: it turns a few degrees
/// and drifts over at a pace it barely reaches at first.
double driftedX(const Autopilot::Obstacle& o, double t) {
    if (!o.changingLane) return o.x;
    double pace = std::max(std::abs(o.vx), kLaneDriftShare * std::abs(o.speed));
    return o.x + std::clamp(o.toX - o.x, -pace * t, pace * t);
}
}  // namespace

void Autopilot::describe(Fields& f) {
    f("cruiseSpeed", cruiseSpeed);
    f("passingGap", passingGap);
    f("keepRightOfCentre", keepRightOfCentre);
    f("car", car);
    f("controls", controls);
}

void Autopilot::onFirstFrame() {
    // On a two-way road the oncoming half is left to the oncoming traffic.
    if (const KX_GamePlayHandler* flow = KX_GamePlayHandler::Instance();
        flow && flow->mode == KX_GamePlayHandler::Mode::TwoWay)
        keepRightOfCentre = true;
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
        Vec3 velocity = t->rigid ? t->rigid->velocity() : Vec3{};
        Obstacle o{p.x, p.z, halfWidth, halfLength, velocity.z};
        o.vx = velocity.x;
        // A blinking indicator (or a car already turning) announces the lane it moves into.
        using Signal = KX_TrafficCar::SignalsOn;
        int to = t->currentLine + (t->signalsOn == Signal::Right ? 1 : t->signalsOn == Signal::Left ? -1 : 0);
        if (t->signalsOn != Signal::All && to != t->currentLine && to >= 0 &&
            to < static_cast<int>(pool->lines.size()) && pool->lines[static_cast<size_t>(to)]) {
            o.toX = pool->lines[static_cast<size_t>(to)]->transform().position().x;
            o.changingLane = true;
        }
        traffic_.push_back(o);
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

    const double v = me.vz;
    const double top = std::min(cruiseSpeed, me.topSpeed) / 3.6;

    // When each car will close up on another in its lane: it then brakes almost to a stop,
    // its sensor having reached the car ahead. The speed it is about to drive at follows.
    queueTime_.assign(traffic.size(), 1e9);
    queueSpeed_.assign(traffic.size(), 0.0);
    for (size_t i = 0; i < traffic.size(); ++i) {
        const Obstacle& a = traffic[i];
        double& when = queueTime_[i];
        for (size_t j = 0; j < traffic.size() && a.speed > 0; ++j) {
            const Obstacle& b = traffic[j];
            if (j == i || std::abs(b.x - a.x) >= a.halfWidth + b.halfWidth) continue;
            double gap = (b.z - b.halfLength) - (a.z + a.halfLength);
            if (gap < -a.halfLength) continue;  // behind or beside it
            double sensor = 6 * a.halfLength;
            double closing = a.speed - b.speed;
            if (gap < sensor)
                when = 0;
            else if (closing > 0)
                when = std::min(when, (gap - sensor) / closing);
        }
        queueSpeed_[i] = when < kQueueWarning ? std::min(a.speed, kQueueSpeed) : a.speed;
    }
    // Where a car will be after t seconds, at the latest (driving on) and at the earliest
    // (stopping when it closes up), relative to where it is now.
    auto aheadBy = [&](size_t i, double t, bool earliest) {
        const Obstacle& o = traffic[i];
        double when = queueTime_[i];
        if (!earliest || t <= when || o.speed <= kQueueSpeed) return o.speed * t;
        return o.speed * when + kQueueSpeed * (t - when);
    };

    // Free road ahead in a lane: to the first car whose body reaches into the lane's corridor,
    // counting cars beside us (a negative gap) as blocking it now.
    auto firstIn = [&](double x, int* first) {
        double gap = kPlanAhead;
        *first = -1;
        for (size_t i = 0; i < traffic.size(); ++i) {
            const Obstacle& o = traffic[i];
            if (sideDistance(o, x) >= me.halfWidth + kCorridor) continue;
            double g = (o.z - o.halfLength) - (me.z + me.halfLength);
            if (g < -(o.halfLength * 2 + me.halfLength * 2 + 1.5)) continue;  // behind us
            if (o.speed < 0) g -= 30;  // oncoming traffic closes fast
            if (g < gap) {
                gap = g;
                *first = static_cast<int>(i);
            }
        }
        return gap;
    };
    // Lane plan: a search over the next seconds, in steps, of which lane to be in, for a few
    // ways of driving: flat out, or braking for one or two seconds first to let a gap come by.
    // Each traffic car drives on at a speed between the one it is about to slow to and the
    // one it has now. A plan goes on while no car comes level with us or closer ahead than we
    // can react to, and then follows the car that holds it up; the plan that gets farthest
    // wins, and its first lane is the one to head for.
    const int steps = kPlanSteps;
    const double minimum = std::min(v, kSlowestPlanned);
    int profile = 0;  // how long the plan brakes first, s
    auto travelled = [&](double t) {
        double s0 = 0, v0 = v;
        if (profile > 0) {
            double tb = std::min(t, static_cast<double>(profile));
            double v1 = std::max(minimum, v - kPlanBrake * tb);
            s0 = (v + v1) * 0.5 * tb;
            v0 = v1;
            t -= tb;
            if (t <= 0) return s0;
        }
        if (v0 >= top) return s0 + v0 * t;
        double tAccel = (top - v0) / kAccel;
        if (t <= tAccel) return s0 + v0 * t + 0.5 * kAccel * t * t;
        return s0 + v0 * tAccel + 0.5 * kAccel * tAccel * tAccel + top * (t - tAccel);
    };
    auto speedAt = [&](double t) {
        double v0 = v;
        if (profile > 0) {
            double tb = std::min(t, static_cast<double>(profile));
            v0 = std::max(minimum, v - kPlanBrake * tb);
            t -= tb;
        }
        return v0 >= top ? v0 : std::min(top, v0 + kAccel * std::max(0.0, t));
    };
    // Whether any car gets in our way while we move sideways from x0 to x1 (steadily, or not
    // at all) between t0 and t1: the slowest such car's speed, or -1 when none does. Each car
    // counts only while we are level with its part of the road.
    auto blocked = [&](double x0, double x1, double t0, double t1) {
        double by = -1;
        const double reach = me.halfWidth + kCrossingRoom;
        const double s0 = travelled(t0), s1 = travelled(t1);
        for (size_t i = 0; i < traffic.size(); ++i) {
            const Obstacle& o = traffic[i];
            const double xa = driftedX(o, t0), xb = driftedX(o, t1);
            double lo = std::min(xa, xb) - o.halfWidth - reach, hi = std::max(xa, xb) + o.halfWidth + reach;
            double ta = t0, tb = t1, sa = s0, sb = s1;
            if (std::abs(x1 - x0) < 1e-6) {
                if (x0 <= lo || x0 >= hi) continue;
            } else {
                double ua = (lo - x0) / (x1 - x0), ub = (hi - x0) / (x1 - x0);
                if (ua > ub) std::swap(ua, ub);
                ua = std::max(ua, 0.0);
                ub = std::min(ub, 1.0);
                if (ua >= ub) continue;
                ta = t0 + ua * (t1 - t0);
                tb = t0 + ub * (t1 - t0);
                sa = travelled(ta);
                sb = travelled(tb);
            }
            double slow = tb > queueTime_[i] ? std::min(o.speed, kQueueSpeed) : o.speed;
            double dz = o.z - me.z;
            double nearest = std::min(dz + aheadBy(i, ta, true) - sa, dz + aheadBy(i, tb, true) - sb),
                   farthest = std::max(dz + aheadBy(i, ta, false) - sa, dz + aheadBy(i, tb, false) - sb);
            double lengths = o.halfLength + me.halfLength;
            double front = lengths + 3 + kReactionTime * std::max(0.0, speedAt(ta) - slow);
            double rear = lengths + 1.5;
            if (farthest > -rear && nearest < front) by = by < 0 ? std::max(0.0, slow) : std::min(by, std::max(0.0, slow));
        }
        return by;
    };
    const size_t n = lanes.size();
    const double laneGap = n > 1 ? (lanes.back() - lanes.front()) / static_cast<double>(n - 1) : 3.6;
    const int changeSteps = std::max(1, static_cast<int>(std::ceil(laneGap / kLaneChangeSpeed / kPlanStep)));
    const double horizon = steps * kPlanStep;
    std::vector<double>& value = planScratch_;
    value.assign(static_cast<size_t>(steps + 1) * n, 0.0);
    auto at = [&](int k, size_t lane) -> double& { return value[static_cast<size_t>(k) * n + lane]; };

    size_t current = 0;
    for (size_t i = 1; i < n; ++i)
        if (std::abs(lanes[i] - me.x) < std::abs(lanes[current] - me.x)) current = i;
    if (!lanePicked_) {
        preferredLane_ = lanes[current];
        lanePicked_ = true;
    }
    size_t target = current;
    for (size_t i = 0; i < n; ++i)
        if (std::abs(lanes[i] - preferredLane_) < 0.01) target = i;

    double bestScore = -1e18;
    size_t best = target;
    int bestProfile = 0;
    for (profile = 0; profile <= static_cast<int>(kBrakingPlans); ++profile) {
        // The distance a plan still covers from step k in a lane, found backwards from the end.
        for (size_t l = 0; l < n; ++l) at(steps, l) = 0;
        for (int k = steps - 1; k >= 0; --k) {
            const double t0 = k * kPlanStep, t1 = t0 + kPlanStep;
            const double stepLength = travelled(t1) - travelled(t0);
            for (size_t l = 0; l < n; ++l) {
                // Held up, the plan follows that car for the rest of the time.
                double by = blocked(lanes[l], lanes[l], t0, t1);
                double most = by < 0 ? stepLength + at(k + 1, l) : by * (horizon - t0) * kFollowWorth;
                for (size_t m : {l - 1, l + 1}) {
                    if (m >= n) continue;  // wraps below 0 too
                    int end = std::min(steps, k + changeSteps);
                    if (blocked(lanes[l], lanes[m], t0, end * kPlanStep) < 0)
                        most = std::max(most, travelled(end * kPlanStep) - travelled(t0) + at(end, m) - kChangeCost);
                }
                at(k, l) = most;
            }
        }
        // Whether the lane we are heading for stays clear all the while without a change.
        bool clearAhead = true;
        for (int k = 0; k < steps && clearAhead; ++k)
            clearAhead = blocked(lanes[target], lanes[target], k * kPlanStep, (k + 1) * kPlanStep) < 0;
        // From where we are, any lane is a move across the band between. Staying on the lane
        // we are heading for wins ties while that lane stays clear; otherwise the lane with
        // more room ahead does, so a change that must come comes early. Not braking wins too.
        for (size_t i = 0; i < n; ++i) {
            double side = std::abs(lanes[i] - me.x);
            int k = side < 0.5 ? 0 : std::min(steps, static_cast<int>(std::ceil(side / kLaneChangeSpeed / kPlanStep)));
            if (k > 0 && blocked(me.x, lanes[i], 0, k * kPlanStep) >= 0) continue;
            double score = travelled(k * kPlanStep) + at(k, i) -
                           kChangeCost * static_cast<double>(i > current ? i - current : current - i);
            // Once on its way to a lane it keeps to it unless another plan is clearly better.
            if (i == target) {
                if (std::abs(preferredLane_ - lanes[current]) > 0.01)
                    score += kCommitment;
                else if (clearAhead)
                    score += kLoyalty;
            }
            int first;
            score += kRoomWorth * std::clamp(firstIn(lanes[i], &first), 0.0, kPlanAhead);
            score -= profile * kBrakingCost;
            // TRACE-BEGIN
            if (std::getenv("AP_LANES")) std::fprintf(stderr, "    profile %d lane %.1f k %d score %.2f\n", profile, lanes[i], k, score);
            // TRACE-END
            if (score > bestScore) {
                bestScore = score;
                best = i;
                bestProfile = profile;
            }
        }
    }
    d.brakingPlan = bestProfile > 0;
    // TRACE-BEGIN
    if (std::getenv("AP_SIMPLE")) {
        d.brakingPlan = false;
        auto gapIn = [&](double x, double* firstSpeed) {
            double gap = 90;
            for (size_t i = 0; i < traffic.size(); ++i) {
                const Obstacle& o = traffic[i];
                if (std::abs(o.x - x) >= o.halfWidth + me.halfWidth + 0.25) continue;
                double g = (o.z - o.halfLength) - (me.z + me.halfLength);
                if (g < -(o.halfLength * 2 + me.halfLength * 2 + 1.5)) continue;
                if (g < gap) { gap = g; if (firstSpeed) *firstSpeed = o.speed; }
            }
            return gap;
        };
        auto room = [&](double x) { double sp = v; double gap = gapIn(x, &sp); return gap >= 90 ? gap + 60 : gap + std::max(0.0, sp) * 3; };
        size_t tg = target;
        double bs = room(lanes[tg]) + 25;
        for (size_t i = 0; i < n; ++i) {
            if (i == tg || (i + 1 != current && i != current + 1 && i != current)) continue;
            if (gapIn(lanes[i], nullptr) < 4) continue;
            double g = room(lanes[i]);
            if (g > bs) { bs = g; tg = i; }
        }
        best = tg;
    }
    // TRACE-END
    target = best;
    preferredLane_ = lanes[target];
    d.targetX = preferredLane_;

    // Brush past a slower car in a neighbouring lane: shift inside our own lane towards it,
    // so the gap between the bodies is `passingGap` while we pass.
    double brushReach = 1.6;  // m from the lane centre, still inside our own lane
    double bestBrush = 1e9;
    for (size_t i = 0; i < traffic.size() && v * 3.6 > 62; ++i) {
        const Obstacle& o = traffic[i];
        double dz = o.z - me.z;
        if (o.speed < 0 || o.changingLane || dz < -(o.halfLength + me.halfLength) || dz > 30) continue;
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
            if (sideDistance(other, x) < me.halfWidth + 0.2 &&
                other.z + other.halfLength > me.z - me.halfLength - 2 && other.z - other.halfLength < me.z + 60)
                clear = false;
        }
        if (!clear) continue;
        if (dz < bestBrush) {
            bestBrush = dz;
            d.targetX = x;
            d.passing = static_cast<int>(i);
        }
    }

    // Speed: as fast as the car goes, unless a car ahead in the lanes we are in or moving to
    // needs us to brake for it. One in the lane we are leaving does not, if we are out of
    // its way before we get there.
    double allowed = top;
    double brakeNeed = 0;  // m/s^2
    for (size_t i = 0; i < traffic.size(); ++i) {
        const Obstacle& o = traffic[i];
        double g = (o.z - o.halfLength) - (me.z + me.halfLength);
        if (g < -(o.halfLength * 2 + me.halfLength * 2 + 1.5)) continue;  // behind us
        double q = queueSpeed_[i];
        if (q < 0) {
            g -= 30;
            q = 0;
        }
        double closing = v - q;
        // Where it and we will be sideways when we get there (or in a moment, for a car beside
        // us): a car we move away from, or one that moves out of our way, holds nothing up.
        double reach = closing > 0 && g > 0 ? std::min(g / closing, 3.0) : 0.5;
        double ours = me.x + std::clamp(d.targetX - me.x, -kLaneChangeSpeed * reach, kLaneChangeSpeed * reach);
        if (std::abs(driftedX(o, reach) - ours) >= o.halfWidth + me.halfWidth + kCorridor) continue;
        double room = g - followGap(q) - std::max(0.0, closing) * kControlLag;
        double limit = q + std::sqrt(2 * kPlanningDecel * std::max(0.0, room));
        if (limit < allowed) {
            allowed = limit;
            d.slowingFor = static_cast<int>(i);
        }
        // Inside the gap it keeps, every metre too close asks for a little more braking.
        if (closing > 0)
            brakeNeed = std::max(brakeNeed, closing * closing / (2 * std::max(0.5, room)) + std::max(0.0, -room) * 0.5);
    }
    d.targetSpeed = allowed;

    // Steering: head for the sideways speed that closes the lane error.
    // The sideways speed it can still shed before the lane: a lane change is quick, and
    // ends without swinging past the lane.
    double offset = d.targetX - me.x;
    double lateral = std::copysign(std::min({kMaxLateralSpeed, std::sqrt(2 * kLateralDecel * std::abs(offset)),
                                             std::abs(offset) * kLateralGain * 3}),
                                   offset);
    double desiredYaw = std::atan2(lateral, std::max(v, 6.0)) * kRad2Deg;
    d.steer = std::clamp((desiredYaw - me.yawDegrees) / kSteerDegreesForFullLock, -1.0, 1.0);

    double error = allowed - v;
    d.gas = brakeNeed > kCoastFrom ? 0.0 : (error > 0.5 ? 1.0 : (error > 0 ? 0.4 : 0.0));
    // Braking at a crawl would engage reverse: the car coasts there instead.
    if (v > 6 && brakeNeed > kBrakeFrom) d.brake = std::clamp(1.2 * brakeNeed / kFullBrakeDecel, 0.2, 1.0);
    if (v > 6 && error < -3) d.brake = std::max(d.brake, std::clamp(-error / 8, 0.2, 1.0));
    if (d.brakingPlan && v > kSlowestPlanned) d.brake = std::max(d.brake, kPlanBrake / kFullBrakeDecel);
    if (d.brake > 0) d.gas = 0;

    // A slower car close ahead in our lane is flashed: it changes lanes when the high beam
    // reaches it.
    {
        int first;
        double gap = firstIn(me.x, &first);
        if (first >= 0 && gap > 0 && gap < kFlashReach) {
            const Obstacle& o = traffic[static_cast<size_t>(first)];
            d.horn = o.speed >= 0 && o.speed < top - 2 && !o.changingLane;
        }
    }

    // Nitrous on a long clear stretch, when nothing holds the car back.
    if (me.nitrousReady && d.gas == 1.0 && d.passing < 0) {
        int first;
        double gap = firstIn(d.targetX, &first);
        d.nitrous = first < 0 || gap > 150;
    }
    return d;
}

Autopilot::Presses Autopilot::press(const Decision& d, const Buttons& now, double frameTime, double rise,
                                    double fall) {
    const double up = rise * frameTime, down = fall * frameTime;
    auto next = [&](double value, bool held) { return std::clamp(value + (held ? up : -down), 0.0, 1.0); };
    // Hold when that ends nearer the wanted value than letting go; ties let go.
    auto track = [&](double value, double wanted) {
        return std::abs(next(value, true) - wanted) < std::abs(next(value, false) - wanted);
    };
    Presses p;
    p.gas = track(now.gas, d.gas);
    p.brake = track(now.brake, d.brake);
    // Steering is right minus left: the button of the other side is let go first.
    if (d.steer > 0) {
        p.right = std::abs(next(now.right, true) - next(now.left, false) - d.steer) <
                  std::abs(next(now.right, false) - next(now.left, false) - d.steer);
    } else if (d.steer < 0) {
        p.left = std::abs(next(now.right, false) - next(now.left, true) - d.steer) <
                 std::abs(next(now.right, false) - next(now.left, false) - d.steer);
    }
    p.nitrous = d.nitrous;
    p.horn = d.horn;
    return p;
}

bool Autopilot::findControls() {
    if (!controls) controls = findObjectOfType<VMX_MobileButtons>();
    VMX_MobileButtons* c = controls.get();
    if (!c || !c->enabled()) {
        if (!controlsMissingLogged_) logLine("The autopilot finds no on-screen driving controls to drive with");
        controlsMissingLogged_ = true;
        return false;
    }
    // Steering needs the left and right buttons on screen.
    if (c->VMXSettings().mobileController != VMX_Settings::MobileController::TouchScreen) c->SetMobileController(0);
    return true;
}

void Autopilot::onLateFrame() {
    VMX_CarControllerV3* c = car.get();
    if (!c) {
        if (VMX_SceneManager* sm = VMX_SceneManager::Instance()) c = sm->activePlayerVehicle.get();
        car = c;
        if (!c) return;
    }
    if (!findControls()) return;
    // TRACE-BEGIN
    if (const char* e = std::getenv("AP_CRUISE")) cruiseSpeed = std::atof(e);
    // TRACE-END
    VMX_MobileButtons& buttons = *controls.get();
    auto hold = [](const Ref<VMX_UIController>& b, bool held) {
        if (VMX_UIController* u = b.get(); u && u->pressing != held) u->OnPress(held);
    };
    auto holdAll = [&](const Presses& p) {
        hold(buttons.gasButton, p.gas);
        hold(buttons.brakeButton, p.brake);
        hold(buttons.leftButton, p.left);
        hold(buttons.rightButton, p.right);
        hold(buttons.NOSButton, p.nitrous);
        hold(buttons.headLightsButton, p.horn);
    };
    if (!c->canControl) {
        // Held at the start: the gas is already down when the car is let go.
        Presses p;
        p.gas = true;
        holdAll(p);
        return;
    }

    const Transform& t = c->transform();
    Vec3 p = t.position();
    Vec3 v = c->rigid ? c->rigid->velocity() : Vec3{};
    double yaw = t.eulerAngles().y;
    if (yaw > 180) yaw -= 360;
    CarState me{p.x, p.z, v.x, v.z, yaw, 0.95, 2.3};
    me.topSpeed = c->maxspeed;
    const VMX_UIController* nos = buttons.NOSButton.get();
    me.nitrousReady = c->useNOS && c->NoS > 5 && nos && nos->object().activeInHierarchy();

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
    auto value = [](const Ref<VMX_UIController>& b) { return VMX_MobileButtons::GetInput(b.get()); };
    Buttons now{value(buttons.gasButton), value(buttons.brakeButton), value(buttons.leftButton),
                value(buttons.rightButton)};
    const VMX_UIController* gas = buttons.gasButton.get();
    const double rise = gas ? gas->sensitivity() : 3.0, fall = gas ? gas->gravity() : 5.0;
    holdAll(press(d, now, Time::deltaTime(), rise, fall));
    // TRACE-BEGIN
    if (std::getenv("AP_RAW")) { c->steerInput = d.steer; c->gasInput = d.gas; c->brakeInput = d.brake; }
    // TRACE-END
    // TRACE-BEGIN
    static bool trace = std::getenv("AP_TRACE") != nullptr;
    if (trace) {
        static double lastT = -1, brakeT = 0, slowT = 0, lastTime = 0, nitroT = 0;
        double tnow = Time::timeSinceLevelLoad();
        double dt = tnow - lastTime; lastTime = tnow;
        if (now.brake > 0) brakeT += dt;
        if (d.nitrous) nitroT += dt;
        if (c->speed < 100) slowT += dt;
        if (tnow - lastT >= (std::getenv("AP_TRACE")[0]=='f' ? 0.0 : 1.0)) {
            lastT = tnow;
            if (d.slowingFor >= 0) { const Obstacle& o = traffic_[d.slowingFor]; std::fprintf(stderr, "  slow for x %.2f dz %.1f v %.1f q %.1f chg %d\n", o.x, o.z - p.z, o.speed*3.6, queueSpeed_[d.slowingFor]*3.6, o.changingLane); }
            if (KX_TrafficPooling* pool = KX_TrafficPooling::Instance()) { int im = 0, act = 0, slowc = 0; for (auto& r : pool->_trafficCars) if (KX_TrafficCar* tc = r.get(); tc && tc->object().activeInHierarchy()) { ++act; im += tc->immobilized; slowc += tc->rigid && tc->rigid->velocity().length() < 1; } std::fprintf(stderr, "  pool active %d immobilized %d stopped %d\n", act, im, slowc); }
            if (std::getenv("AP_TRACE")[0]=='f') for (const Obstacle& o : traffic_) if (o.z - p.z > -20 && o.z - p.z < 160) std::fprintf(stderr, "   car x %.2f dz %.1f v %.1f chg %d\n", o.x, o.z - p.z, o.speed*3.6, o.changingLane);
            std::fprintf(stderr, "T %.2f z %.0f x %.2f v %.1f tv %.1f gear %d gas %.2f/%.2f brake %.2f/%.2f steer %.2f/%.2f tx %.2f pass %d brakeT %.1f slowT %.1f nitro %.1f NoS %.0f ms %.0f ts %.1f horn %d hb %d\n",
                tnow, p.z, p.x, c->speed, d.targetSpeed*3.6, c->currentGear, d.gas, now.gas, d.brake, now.brake, d.steer, now.right-now.left, d.targetX, d.passing, brakeT, slowT, nitroT, c->NoS, c->maxspeed, Time::timeScale(), d.horn, c->highBeamHeadLightsOn);
        }
    }
    // TRACE-END
}
