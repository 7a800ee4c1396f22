#include "autopilot/LanePlanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>

#include "platform/math.h"

namespace autopilot {
using namespace engine;

namespace {
/// How far ahead traffic is planned around, m: traffic appears up to 300 m ahead of the camera.
constexpr double kPlanAhead = 220;
/// The lane plan looks this many steps of this many seconds ahead.
constexpr int kPlanSteps = 24;
constexpr double kPlanStep = 0.25;
/// Steps are looked at in blocks of this many, to pass over the cars out of reach all through one.
constexpr int kBlockSteps = 4;
constexpr int kBlocks = (kPlanSteps + kBlockSteps - 1) / kBlockSteps;
/// What a lane change costs a plan, m: changes that gain nothing are not made.
constexpr double kChangeCost = 10;
/// What staying on the lane it is heading for is worth, m, and more so once on its way.
constexpr double kLoyalty = 10;
constexpr double kCommitment = 40;
/// What a metre of free road ahead in a lane is worth to a plan, m.
constexpr double kRoomWorth = 0.05;
// What the lane of a goal across the road is worth to a plan: about three lane changes.
constexpr double kGoalWorth = 30;
// How near a lane's centre a goal lies for the goal to be in that lane, m.
constexpr double kLaneReach = 1.0;
/// Plans that brake first: for up to this many seconds, at this deceleration (m/s^2), and
/// what a second of braking costs a plan, m.
constexpr int kBrakingPlans = 2;
constexpr double kPlanBrake = 8;
constexpr double kBrakingCost = 5;
/// No plan brakes below this speed, m/s.
constexpr double kSlowestPlanned = 8;
/// What running into a car too slow to follow costs a plan, m: more than any lane change.
constexpr double kRunIntoCost = 100;
/// What the road covered behind a slower car is worth against the same road covered freely.
constexpr double kFollowWorth = 1.0;
/// It plans to come no closer to a slower car ahead than it covers in this time, s.
constexpr double kReactionTime = 0.35;
/// How fast it gets faster flat out, roughly, m/s^2.
constexpr double kAccel = 4;
/// Lateral gain: metres of lane error to m/s of sideways speed wanted.
constexpr double kLateralGain = 0.9;
constexpr double kMaxLateralSpeed = 4.5;  // m/s
/// Sideways deceleration it plans with as it arrives in a lane, m/s^2.
constexpr double kLateralDecel = 2.5;
/// Sideways speed a lane change is planned with, m/s.
constexpr double kLaneChangeSpeed = 2.6;
/// Degrees of heading error for full lock.
constexpr double kSteerDegreesForFullLock = 9;
/// Side room that counts a car as being in a lane's corridor, m.
constexpr double kCorridor = 0.25;
/// Side room it wants beside a car while it moves across that car's lane, m.
constexpr double kCrossingRoom = 0.45;
/// Deceleration it plans to brake with, m/s^2; the car can do about twice that.
constexpr double kPlanningDecel = 10;
/// Deceleration of a full brake, m/s^2.
constexpr double kFullBrakeDecel = 25;
/// Deceleration needed to keep behind a car from which it lets go of the gas, and from
/// which it brakes, m/s^2.
constexpr double kCoastFrom = 6;
constexpr double kBrakeFrom = 8;
/// From a decision to the brake biting: the button's ramp and a frame or two, s.
constexpr double kControlLag = 0.3;
/// Traffic senses the car ahead up to three of its lengths beyond its front and then
/// almost stops; it does so this long before it gets there, s.
constexpr double kQueueWarning = 2.5;
constexpr double kQueueSpeed = 2;  // m/s

/// The high beam reaches 20 m ahead of the car's centre; this far beyond its front, m.
constexpr double kFlashReach = 17;

/// Traffic changes lanes turned by 5 degrees: its sideways pace against its speed, at least.
constexpr double kLaneDriftShare = 0.06;

/// Gap it keeps behind a car it follows: 5 m and this many seconds of its speed.
constexpr double kFollowTime = 0.3;
/// Gap it keeps behind a car it follows, m.
double followGap(double speed) { return 5 + kFollowTime * std::max(0.0, speed); }

/// Side distance from the band [from, to] to the part of the road an obstacle takes (both
/// lanes while it changes), m.
double sideDistance(const LanePlanner::Obstacle& o, double from, double to) {
    double lo = o.x, hi = o.x;
    if (o.changingLane) {
        lo = std::min(lo, o.toX);
        hi = std::max(hi, o.toX);
    }
    return std::max({lo - o.halfWidth - to, from - hi - o.halfWidth, 0.0});
}
double sideDistance(const LanePlanner::Obstacle& o, double x) { return sideDistance(o, x, x); }

/// Where a car that changes lanes will be sideways after t seconds: it turns a few degrees
/// and drifts over at a pace it barely reaches at first.
double driftedX(const LanePlanner::Obstacle& o, double t) {
    if (!o.changingLane) return o.x;
    double pace = std::max(std::abs(o.vx), kLaneDriftShare * std::abs(o.speed));
    return o.x + std::clamp(o.toX - o.x, -pace * t, pace * t);
}

/// Free road ahead of `me` in the lane at x, m: to the first car whose body reaches into the
/// lane's corridor, counting cars beside it (a negative gap) as blocking it now. `first` is
/// that car's index, or -1.
double freeRoadAhead(const LanePlanner::CarState& me, const std::vector<LanePlanner::Obstacle>& traffic, double x,
                     int* first) {
    double gap = kPlanAhead;
    *first = -1;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const LanePlanner::Obstacle& o = traffic[i];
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
}

/// Equal bit for bit: -0 is not 0, and a NaN is equal only to the very same NaN.
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(const LanePlanner::Obstacle& a, const LanePlanner::Obstacle& b) {
    return same(a.x, b.x) && same(a.z, b.z) && same(a.halfWidth, b.halfWidth) && same(a.halfLength, b.halfLength) &&
           same(a.speed, b.speed) && same(a.vx, b.vx) && same(a.toX, b.toX) && a.changingLane == b.changingLane &&
           a.queues == b.queues;
}
// A field added to these must be compared here too.
static_assert(sizeof(LanePlanner::Obstacle) == 8 * sizeof(double) && sizeof(LanePlanner::CarState) == 10 * sizeof(double));
// The time is left out: it only paces the search.
bool same(const LanePlanner::CarState& a, const LanePlanner::CarState& b) {
    return same(a.x, b.x) && same(a.z, b.z) && same(a.vx, b.vx) && same(a.vz, b.vz) &&
           same(a.yawDegrees, b.yawDegrees) && same(a.halfWidth, b.halfWidth) && same(a.halfLength, b.halfLength) &&
           same(a.topSpeed, b.topSpeed) && a.nitrousReady == b.nitrousReady;
}
}  // namespace

void LanePlanner::reserve(size_t cars) {
    const size_t table = static_cast<size_t>(kPlanSteps + 1) * cars;
    for (std::vector<double>* v : {&queueSpeed_, &queueTime_, &stayByScratch_}) v->reserve(cars);
    for (std::vector<double>* v : {&earlyScratch_, &lateScratch_}) v->reserve(table);
    for (std::vector<size_t>* v : {&nearScratch_, &everyoneScratch_, &blockCarsScratch_}) v->reserve(cars);
    inBlockScratch_.reserve(cars);
    blockAwayScratch_.reserve(static_cast<size_t>(kBlocks) * cars);
    for (auto* lists : {&stayLevelScratch_, &stayDriftingScratch_, &onWayScratch_, &blockLevelScratch_,
                        &blockDriftingScratch_})
        for (std::vector<size_t>& list : *lists) list.reserve(cars);
    nearCarScratch_.reserve(cars);
    last_.traffic.reserve(cars);
    reservedCars_ = std::max(reservedCars_, cars);
}

bool LanePlanner::sameAsLast(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road,
                             const Style& style) const {
    const LastDecision& l = last_;
    if (!l.valid || l.lanePickedBefore != lanePicked_ || !same(l.preferredLaneBefore, preferredLane_)) return false;
    if (!same(l.car, car) || l.traffic.size() != traffic.size() || l.road.lanes.size() != road.lanes.size()) return false;
    if (!same(l.road.minX, road.minX) || !same(l.road.maxX, road.maxX)) return false;
    if (!same(l.style.cruiseSpeed, style.cruiseSpeed) || !same(l.style.passingGap, style.passingGap) ||
        l.style.keepRightOfCentre != style.keepRightOfCentre || !same(l.style.slowestSpeed, style.slowestSpeed) ||
        !same(l.style.goalX, style.goalX))
        return false;
    for (size_t i = 0; i < road.lanes.size(); ++i)
        if (!same(l.road.lanes[i], road.lanes[i])) return false;
    for (size_t i = 0; i < traffic.size(); ++i)
        if (!same(l.traffic[i], traffic[i])) return false;
    return true;
}

LanePlanner::Decision LanePlanner::decide(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road,
                                          const Style& style) {
    if (sameAsLast(car, traffic, road, style)) {
        preferredLane_ = last_.preferredLaneAfter;
        return last_.decision;
    }
    // Every working list has room for this many cars from here on.
    if (traffic.size() > reservedCars_) reserve(traffic.size());
    LastDecision& l = last_;
    // A car that starts or stops signalling a lane change, or one that comes or goes, is
    // searched around at once.
    if (!l.valid || l.traffic.size() != traffic.size()) {
        searchNow_ = true;
    } else {
        for (size_t i = 0; i < traffic.size() && !searchNow_; ++i)
            searchNow_ = traffic[i].changingLane != l.traffic[i].changingLane ||
                         (traffic[i].changingLane && !same(traffic[i].toX, l.traffic[i].toX));
    }
    l.valid = true;
    l.car = car;
    l.traffic.assign(traffic.begin(), traffic.end());
    l.road.minX = road.minX;
    l.road.maxX = road.maxX;
    l.road.lanes.assign(road.lanes.begin(), road.lanes.end());
    l.style = style;
    l.preferredLaneBefore = preferredLane_;
    l.lanePickedBefore = lanePicked_;
    l.decision = plan(car, traffic, road, style);
    l.preferredLaneAfter = preferredLane_;
    return l.decision;
}

bool LanePlanner::searchDue(const CarState& me, const std::vector<double>& lanes, const Style& style) const {
    const Searched& s = searched_;
    if (!s.valid || !lanePicked_ || searchNow_) return true;
    // A clock that went back belongs to a new run.
    if (me.time < s.time || !(me.time - s.time < kSearchInterval - 1e-9)) return true;
    if (!same(s.slowestSpeed, style.slowestSpeed) || s.hasGoal == std::isnan(style.goalX)) return true;
    return !std::equal(lanes.begin(), lanes.end(), s.lanes.begin(), s.lanes.end());
}

LanePlanner::Decision LanePlanner::plan(const CarState& me, const std::vector<Obstacle>& traffic, const Road& road,
                                        const Style& style) {
    const double cruiseSpeed = style.cruiseSpeed, passingGap = style.passingGap;
    const bool keepRightOfCentre = style.keepRightOfCentre;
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
        // A car changing lanes senses the cars of both lanes as it turns.
        const double fromX = a.changingLane ? std::min(a.x, a.toX) : a.x;
        const double toX = a.changingLane ? std::max(a.x, a.toX) : a.x;
        for (size_t j = 0; j < traffic.size() && a.speed > 0 && a.queues; ++j) {
            const Obstacle& b = traffic[j];
            if (j == i || std::max({b.x - toX, fromX - b.x, 0.0}) >= a.halfWidth + b.halfWidth) continue;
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
    // The lane search is the dear part of a decision and runs on a cadence of its own; in
    // between, the lane and the way of driving it chose are held, while the speed, the
    // steering, the brushing past and the flashing below follow every step.
    const bool searching = searchDue(me, lanes, style);
    if (searching) searchLanes(me, traffic, lanes, style, top);
    searchNow_ = false;
    d.brakingPlan = brakingPlan_;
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
        // Nor does braking get us away from a car all behind us, one merging into our lane
        // close behind included: it only lets it run into us.
        if (o.z + o.halfLength < me.z - me.halfLength) continue;
        double q = queueSpeed_[i];
        if (q < 0) {
            g -= 30;
            q = 0;
        }
        double closing = v - q;
        // Where it and we will be sideways when we get there (or in a moment, for a car beside
        // us): a car we move away from, or one that moves out of our way, holds nothing up.
        double reach = closing > 0 && g > 0 ? std::min(g / closing, 3.0) : 0.5;
        auto oursAt = [&](double t) {
            return me.x + std::clamp(d.targetX - me.x, -kLaneChangeSpeed * t, kLaneChangeSpeed * t);
        };
        double ours = oursAt(reach);
        // A car drifting into our lane is level with us until we have passed its front, and
        // keeps drifting all that while.
        const double passed = closing > 0 && g > 0 ? std::min((g + 2 * (o.halfLength + me.halfLength)) / closing, 3.0) : reach;
        const double side = std::min(std::abs(driftedX(o, reach) - ours), std::abs(driftedX(o, passed) - oursAt(passed)));
        if (side >= o.halfWidth + me.halfWidth + kCorridor) continue;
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
    // Another car that holds it up: the next step searches around it.
    if (!searching && d.slowingFor >= 0 && d.slowingFor != lastSlowingFor_) searchNow_ = true;
    lastSlowingFor_ = d.slowingFor;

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
        double gap = freeRoadAhead(me, traffic, me.x, &first);
        if (first >= 0 && gap > 0 && gap < kFlashReach) {
            const Obstacle& o = traffic[static_cast<size_t>(first)];
            d.horn = o.speed >= 0 && o.speed < top - 2 && !o.changingLane;
        }
    }

    // Nitrous on a long clear stretch, when nothing holds the car back.
    if (me.nitrousReady && d.gas == 1.0 && d.passing < 0) {
        int first;
        double gap = freeRoadAhead(me, traffic, d.targetX, &first);
        d.nitrous = first < 0 || gap > 150;
    }
    return d;
}

void LanePlanner::searchLanes(const CarState& me, const std::vector<Obstacle>& traffic,
                              const std::vector<double>& lanes, const Style& style, double top) {
    const double v = me.vz;
    // Where a car will be after t seconds, at the latest (driving on) and at the earliest
    // (stopping when it closes up), relative to where it is now.
    auto aheadBy = [&](size_t i, double t, bool earliest) {
        const Obstacle& o = traffic[i];
        double when = queueTime_[i];
        if (!earliest || t <= when || o.speed <= kQueueSpeed) return o.speed * t;
        return o.speed * when + kQueueSpeed * (t - when);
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
    // What does not change with the time in a plan's ways of driving, worked out once per plan
    // with the same sums: where and how fast the braking leaves us, and when we are flat out.
    struct Motion {
        double s0, v0;   // m, m/s once any braking is over
        double tAccel;   // s after that until top speed
        double cruise;   // m covered by then
    } motion{};
    auto startPlan = [&] {
        motion.s0 = 0;
        motion.v0 = v;
        if (profile > 0) {
            const double tb = static_cast<double>(profile);
            const double v1 = std::max(minimum, v - kPlanBrake * tb);
            motion.s0 = (v + v1) * 0.5 * tb;
            motion.v0 = v1;
        }
        motion.tAccel = (top - motion.v0) / kAccel;
        motion.cruise = motion.s0 + motion.v0 * motion.tAccel + 0.5 * kAccel * motion.tAccel * motion.tAccel;
    };
    auto travelled = [&](double t) {
        if (profile > 0) {
            if (t < profile) {
                const double v1 = std::max(minimum, v - kPlanBrake * t);
                return (v + v1) * 0.5 * t;
            }
            t -= profile;
            if (t <= 0) return motion.s0;
        }
        const double s0 = motion.s0, v0 = motion.v0;
        if (v0 >= top) return s0 + v0 * t;
        const double tAccel = motion.tAccel;
        if (t <= tAccel) return s0 + v0 * t + 0.5 * kAccel * t * t;
        return motion.cruise + top * (t - tAccel);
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
    // Only cars that can come near within the plan's time are looked at: not those behind us
    // that are no faster than we can be, nor those farther ahead than we can get.
    std::vector<size_t>& near = nearScratch_;
    near.clear();
    const double farthestReach = std::max(v, top) * steps * kPlanStep + kPlanAhead * 0.25;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const Obstacle& o = traffic[i];
        double dz = o.z - me.z, lengths = o.halfLength + me.halfLength;
        if (dz < -(lengths + 1.5) && o.speed <= std::min(v, kSlowestPlanned)) continue;
        if (dz > farthestReach + lengths) continue;
        // Nor those in lanes we never drive in, such as the oncoming half of a two-way road.
        double side = sideDistance(o, std::min(lanes.front(), me.x), std::max(lanes.back(), me.x));
        if (side >= me.halfWidth + kCrossingRoom) continue;
        near.push_back(i);
    }
    // Where each of those cars is at each step, at the earliest and the latest, relative to us now.
    const size_t m = near.size();
    std::vector<double>& early = earlyScratch_;
    std::vector<double>& late = lateScratch_;
    early.resize(static_cast<size_t>(steps + 1) * m);
    late.resize(static_cast<size_t>(steps + 1) * m);
    for (size_t j = 0; j < m; ++j) {
        const Obstacle& o = traffic[near[j]];
        const double dz = o.z - me.z, when = queueTime_[near[j]];
        // The same sums as aheadBy's, car by car: until it closes up both are where it drives on to.
        for (int k = 0; k <= steps; ++k) {
            const double t = k * kPlanStep;
            const double drivingOn = dz + o.speed * t;
            const size_t at = static_cast<size_t>(k) * m + j;
            late[at] = drivingOn;
            early[at] = t <= when || o.speed <= kQueueSpeed ? drivingOn : dz + (o.speed * when + kQueueSpeed * (t - when));
        }
    }
    std::vector<double>& ours = oursScratch_;  // how far we have come at each step
    std::vector<double>& oursSpeed = oursSpeedScratch_;  // and how fast we go then
    // Which of them can be level with us at all, in each lane and on each way between
    // neighbouring lanes: the plan's checks look only at those. Staying in a lane, a car that
    // keeps its lane is level with us at every step or at none, so that is settled here once;
    // a car changing lanes is looked at step by step.
    const size_t n = lanes.size();
    const double reach = me.halfWidth + kCrossingRoom;
    std::vector<std::vector<size_t>>& stayLevel = stayLevelScratch_;
    std::vector<std::vector<size_t>>& stayDrifting = stayDriftingScratch_;
    std::vector<std::vector<size_t>>& onWay = onWayScratch_;  // to the next lane up
    if (stayLevel.size() < n) {
        for (auto* lists : {&stayLevelScratch_, &stayDriftingScratch_, &onWayScratch_, &blockLevelScratch_,
                            &blockDriftingScratch_})
            lists->resize(n);
        reserve(reservedCars_);  // the new lanes' lists too
    }
    for (size_t l = 0; l < n; ++l) {
        stayLevel[l].clear();
        stayDrifting[l].clear();
        onWay[l].clear();
        for (size_t j = 0; j < m; ++j) {
            const Obstacle& o = traffic[near[j]];
            if (sideDistance(o, lanes[l]) < reach) {
                if (o.changingLane) {
                    stayDrifting[l].push_back(j);
                } else {
                    const double lo = o.x - o.halfWidth - reach, hi = o.x + o.halfWidth + reach;
                    if (!(lanes[l] <= lo || lanes[l] >= hi)) stayLevel[l].push_back(j);
                }
            }
            if (l + 1 < n && sideDistance(o, lanes[l], lanes[l + 1]) < reach) onWay[l].push_back(j);
        }
    }
    std::vector<size_t>& everyone = everyoneScratch_;
    everyone.clear();
    for (size_t j = 0; j < m; ++j) everyone.push_back(j);
    // The slowest of the cars that hold us up, or -1 when none does; all are >= 0, so the
    // order they come in does not matter.
    auto slowest = [](double by, double speed) {
        if (speed < 0) return by;
        return by < 0 ? speed : std::min(by, speed);
    };
    // What the checks need of each car the plan looks at, worked out once. How far ahead of
    // us or behind us a car is surely out of reach, m, with room to spare for rounding, holds
    // while both of us drive forward all the while: a car that holds us up comes closer ahead
    // than the room we keep at our fastest.
    std::vector<NearCar>& nearCars = nearCarScratch_;
    nearCars.resize(m);
    {
        constexpr double kSpare = 1e-6;
        const double fastest = std::max(v, top);
        for (size_t j = 0; j < m; ++j) {
            const Obstacle& o = traffic[near[j]];
            const double lengths = o.halfLength + me.halfLength;
            NearCar& c = nearCars[j];
            c.behind = -(lengths + 1.5);
            c.frontRoom = lengths + 3;
            c.queueTime = queueTime_[near[j]];
            c.speed = o.speed;
            c.queuedSpeed = std::min(o.speed, kQueueSpeed);
            c.forwardOnly = v >= 0 && o.speed >= 0;
            c.outOfReachAhead = lengths + 3 + kReactionTime * std::max(0.0, fastest) + kSpare;
            c.outOfReachBehind = -(lengths + 1.5) - kSpare;
            c.xLo = o.x - o.halfWidth - reach;
            c.xHi = o.x + o.halfWidth + reach;
        }
    }
    // Whether a car level with us from step k0 to step k1 gets in our way: its speed, or -1.
    auto holdsUp = [](const NearCar& c, double nearest, double farthest, double tb, double speed) {
        if (farthest <= c.behind) return -1.0;  // behind us all the while
        const double slow = tb > c.queueTime ? c.queuedSpeed : c.speed;
        const double front = c.frontRoom + kReactionTime * std::max(0.0, speed - slow);
        return nearest < front ? std::max(0.0, slow) : -1.0;
    };
    // Whether any car gets in our way while we move sideways from x0 to x1 (steadily) between
    // steps k0 and k1: the first one found settles it, and the one that settled the same move
    // last time is asked first, as it mostly does again. Each car counts only while we are
    // level with its part of the road.
    auto blocked = [&](double x0, double x1, int k0, int k1, const std::vector<size_t>& candidates, size_t& lastInWay) {
        const double t0 = k0 * kPlanStep, t1 = k1 * kPlanStep;
        const double s0 = ours[static_cast<size_t>(k0)], s1 = ours[static_cast<size_t>(k1)];
        const double* earlyA = early.data() + static_cast<size_t>(k0) * m;
        const double* earlyB = early.data() + static_cast<size_t>(k1) * m;
        const double* lateA = late.data() + static_cast<size_t>(k0) * m;
        const double* lateB = late.data() + static_cast<size_t>(k1) * m;
        const bool across = !(std::abs(x1 - x0) < 1e-6);
        auto inTheWay = [&](size_t j) {
            const NearCar& c = nearCars[j];
            // Our places and its only grow with time, so its nearest between the steps is
            // no nearer than where it is at k0 against where we are at k1, and its farthest
            // no farther than the other way round. Clearly out of reach, it is passed over.
            if (c.forwardOnly && (earlyA[j] - s1 >= c.outOfReachAhead || lateB[j] - s0 <= c.outOfReachBehind))
                return false;
            const size_t i = near[j];
            const Obstacle& o = traffic[i];
            double lo = c.xLo, hi = c.xHi;
            if (o.changingLane) {
                const double xa = driftedX(o, t0), xb = driftedX(o, t1);
                lo = std::min(xa, xb) - o.halfWidth - reach;
                hi = std::max(xa, xb) + o.halfWidth + reach;
            }
            double ta = t0, tb = t1, sa = s0, sb = s1;
            double nearest, farthest;
            if (!across) {
                if (x0 <= lo || x0 >= hi) return false;
            } else {
                double ua = (lo - x0) / (x1 - x0), ub = (hi - x0) / (x1 - x0);
                if (ua > ub) std::swap(ua, ub);
                ua = std::max(ua, 0.0);
                ub = std::min(ub, 1.0);
                if (ua >= ub) return false;
                ta = t0 + ua * (t1 - t0);
                tb = t0 + ub * (t1 - t0);
                sa = travelled(ta);
                sb = travelled(tb);
            }
            // Behind us all the while, it is not in the way whatever its nearest.
            if (ta == t0 && tb == t1) {
                farthest = std::max(lateA[j] - sa, lateB[j] - sb);
                if (farthest <= c.behind) return false;
                nearest = std::min(earlyA[j] - sa, earlyB[j] - sb);
            } else {
                double dz = o.z - me.z;
                farthest = std::max(dz + aheadBy(i, ta, false) - sa, dz + aheadBy(i, tb, false) - sb);
                if (farthest <= c.behind) return false;
                nearest = std::min(dz + aheadBy(i, ta, true) - sa, dz + aheadBy(i, tb, true) - sb);
            }
            const double speed = ta == t0 ? oursSpeed[static_cast<size_t>(k0)] : speedAt(ta);
            return holdsUp(c, nearest, farthest, tb, speed) >= 0;
        };
        // The car last in the way first, then the others in order.
        const size_t count = candidates.size();
        const size_t first = lastInWay < count ? lastInWay : count;
        for (size_t pass = first < count ? 0 : 1; pass <= count; ++pass) {
            const size_t at = pass == 0 ? first : pass - 1;
            if (pass > 0 && at == first) continue;
            if (inTheWay(candidates[at])) {
                lastInWay = at;
                return true;
            }
        }
        return false;
    };
    // Per move checked (to the lane below or above from each lane, and from where we are to
    // each lane): where in its list the car last in its way stands.
    std::vector<size_t>& lastInWay = lastInWayScratch_;
    lastInWay.assign(3 * n, static_cast<size_t>(-1));
    // Staying in a lane through one step: how each car would hold us up were it level with us.
    std::vector<double>& stayBy = stayByScratch_;
    stayBy.resize(m);
    // The cars a block of steps looks at: all, in each lane, and changing lanes into each.
    std::vector<size_t>& blockCars = blockCarsScratch_;
    std::vector<char>& inBlock = inBlockScratch_;
    inBlock.resize(m);
    std::vector<char>& blockAway = blockAwayScratch_;  // per block of steps, per car
    blockAway.resize(static_cast<size_t>(kBlocks) * m);
    std::array<double, kBlocks> blockFastest{};  // m/s, per block of steps
    std::vector<std::vector<size_t>>& blockLevel = blockLevelScratch_;
    std::vector<std::vector<size_t>>& blockDrifting = blockDriftingScratch_;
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

    // What the free road ahead in each lane is worth to a plan.
    std::vector<double>& room = roomScratch_;
    room.resize(n);
    for (size_t i = 0; i < n; ++i) {
        int first;
        room[i] = kRoomWorth * std::clamp(freeRoadAhead(me, traffic, lanes[i], &first), 0.0, kPlanAhead);
        if (std::abs(lanes[i] - style.goalX) < kLaneReach) room[i] += kGoalWorth;
    }
    // How many steps the move from where we are to each lane takes.
    auto stepsTo = [&](size_t i) {
        const double side = std::abs(lanes[i] - me.x);
        return side < 0.5 ? 0 : std::min(steps, static_cast<int>(std::ceil(side / kLaneChangeSpeed / kPlanStep)));
    };
    double bestScore = -1e18;
    size_t best = target;
    int bestProfile = 0;
    for (profile = 0; profile <= kBrakingPlans; ++profile) {
        startPlan();
        // A way of driving that cannot beat the best plan so far even on an empty road is
        // not planned.
        if (travelled(horizon) + kCommitment + kRoomWorth * kPlanAhead - profile * kBrakingCost <= bestScore) continue;
        ours.resize(static_cast<size_t>(steps + 1));
        oursSpeed.resize(static_cast<size_t>(steps + 1));
        for (int k = 0; k <= steps; ++k) {
            ours[static_cast<size_t>(k)] = travelled(k * kPlanStep);
            oursSpeed[static_cast<size_t>(k)] = speedAt(k * kPlanStep);
        }
        // The steps go by in blocks. A car that only drives forward, as we do, is nowhere
        // nearer in a block than where it is at the block's start against where we are
        // farthest, and nowhere farther than where it is at the end against where we are
        // least far: out of reach so, it is out of reach at every step of the block and passed
        // over. The others are checked step by step. Also kept: the fastest car in reach.
        for (int b = 0; b * kBlockSteps < steps; ++b) {
            const size_t k0 = static_cast<size_t>(b * kBlockSteps);
            const size_t k1 = static_cast<size_t>(std::min(steps, (b + 1) * kBlockSteps));
            double least = ours[k0], farthest = ours[k0 + 1];
            for (size_t i = k0 + 1; i <= k1; ++i) {
                least = std::min(least, ours[i - 1]);
                farthest = std::max(farthest, ours[i]);
            }
            double fastest = 0;
            char* away = blockAway.data() + static_cast<size_t>(b) * m;
            for (size_t j = 0; j < m; ++j) {
                const NearCar& c = nearCars[j];
                away[j] = c.forwardOnly && (early[k0 * m + j] - farthest >= c.outOfReachAhead ||
                                            late[k1 * m + j] - least <= c.outOfReachBehind);
                if (!away[j]) fastest = std::max(fastest, c.speed);
            }
            blockFastest[static_cast<size_t>(b)] = fastest;
        }
        // From step k on a plan covers our own road up to some later step at most, and then
        // no more than the road of the fastest car in reach then, followed to the end: a
        // change of lane only costs. A way of driving that cannot beat the best plan so far
        // even so is not planned (with room to spare for rounding).
        if (profile > 0) {
            double bound = -1e18;
            for (size_t i = 0; i < n; ++i) {
                double most = ours[static_cast<size_t>(steps)];
                for (int k = stepsTo(i); k < steps; ++k)
                    most = std::max(most, ours[static_cast<size_t>(k)] +
                                              blockFastest[static_cast<size_t>(k / kBlockSteps)] * (horizon - k * kPlanStep));
                double bonus = 0;
                if (i == target) bonus = std::abs(preferredLane_ - lanes[current]) > 0.01 ? kCommitment : kLoyalty;
                most += -kChangeCost * static_cast<double>(i > current ? i - current : current - i) + bonus + room[i];
                bound = std::max(bound, most);
            }
            if (bound - profile * kBrakingCost + 1e-3 <= bestScore) continue;
        }
        // Whether the lane we are heading for stays clear all the while without a change.
        bool clearAhead = true;
        // The distance a plan still covers from step k in a lane, found backwards from the end.
        for (size_t l = 0; l < n; ++l) at(steps, l) = 0;
        for (int k = steps - 1; k >= 0; --k) {
            const double t0 = k * kPlanStep, t1 = t0 + kPlanStep;
            const double stepLength = ours[static_cast<size_t>(k + 1)] - ours[static_cast<size_t>(k)];
            if (k == steps - 1 || (k + 1) % kBlockSteps == 0) {
                // A new block of steps: the cars in reach in it, in all and in each lane.
                const char* away = blockAway.data() + static_cast<size_t>(k / kBlockSteps) * m;
                blockCars.clear();
                for (size_t j = 0; j < m; ++j) {
                    inBlock[j] = !away[j];
                    if (away[j])
                        stayBy[j] = -1;
                    else
                        blockCars.push_back(j);
                }
                for (size_t l = 0; l < n; ++l) {
                    blockLevel[l].clear();
                    blockDrifting[l].clear();
                    for (size_t j : stayLevel[l])
                        if (inBlock[j]) blockLevel[l].push_back(j);
                    for (size_t j : stayDrifting[l])
                        if (inBlock[j]) blockDrifting[l].push_back(j);
                }
            }
            {
                const double sa = ours[static_cast<size_t>(k)], sb = ours[static_cast<size_t>(k + 1)];
                const double speed = oursSpeed[static_cast<size_t>(k)];
                const double* earlyA = early.data() + static_cast<size_t>(k) * m;  // no car near: an empty table
                const double* lateA = late.data() + static_cast<size_t>(k) * m;
                for (size_t j : blockCars) {
                    const NearCar& c = nearCars[j];
                    // As in a lane change: clearly out of reach, it holds nothing up.
                    if (c.forwardOnly && (earlyA[j] - sb >= c.outOfReachAhead || lateA[j + m] - sa <= c.outOfReachBehind)) {
                        stayBy[j] = -1;
                        continue;
                    }
                    stayBy[j] = holdsUp(c, std::min(earlyA[j] - sa, earlyA[j + m] - sb),
                                        std::max(lateA[j] - sa, lateA[j + m] - sb), t1, speed);
                }
            }
            for (size_t l = 0; l < n; ++l) {
                // Held up, the plan follows that car for the rest of the time.
                double by = -1;
                for (size_t j : blockLevel[l]) by = slowest(by, stayBy[j]);
                for (size_t j : blockDrifting[l]) {
                    const Obstacle& o = traffic[near[j]];
                    const double xa = driftedX(o, t0), xb = driftedX(o, t1);
                    if (lanes[l] <= std::min(xa, xb) - o.halfWidth - reach ||
                        lanes[l] >= std::max(xa, xb) + o.halfWidth + reach)
                        continue;
                    by = slowest(by, stayBy[j]);
                }
                if (l == target && by >= 0) clearAhead = false;
                double most = by < 0 ? stepLength + at(k + 1, l) : by * (horizon - t0) * kFollowWorth;
                // A car slower than ours can crawl is one we run into, not one we follow.
                if (by >= 0 && by < style.slowestSpeed) most -= kRunIntoCost;
                for (int side = 0; side < 2; ++side) {
                    const size_t to = side == 0 ? l - 1 : l + 1;
                    if (to >= n) continue;  // wraps below 0 too
                    int end = std::min(steps, k + changeSteps);
                    // Only a change that would do better needs its way checked.
                    double changed = ours[static_cast<size_t>(end)] - ours[static_cast<size_t>(k)] + at(end, to) - kChangeCost;
                    if (changed > most && !blocked(lanes[l], lanes[to], k, end, onWay[std::min(l, to)],
                                                   lastInWay[2 * l + (to > l ? 1 : 0)]))
                        most = changed;
                }
                at(k, l) = most;
            }
        }
        // From where we are, any lane is a move across the band between. Staying on the lane
        // we are heading for wins ties while that lane stays clear; otherwise the lane with
        // more room ahead does, so a change that must come comes early. Not braking wins too.
        for (size_t i = 0; i < n; ++i) {
            const int k = stepsTo(i);
            double score = travelled(k * kPlanStep) + at(k, i) -
                           kChangeCost * static_cast<double>(i > current ? i - current : current - i);
            // Once on its way to a lane it keeps to it unless another plan is clearly better.
            if (i == target) {
                if (std::abs(preferredLane_ - lanes[current]) > 0.01)
                    score += kCommitment;
                else if (clearAhead)
                    score += kLoyalty;
            }
            score += room[i];
            score -= profile * kBrakingCost;
            // The way there is checked only for a plan that would win.
            if (score > bestScore && !(k > 0 && blocked(me.x, lanes[i], 0, k, everyone, lastInWay[2 * n + i]))) {
                bestScore = score;
                best = i;
                bestProfile = profile;
            }
        }
    }
    preferredLane_ = lanes[best];
    brakingPlan_ = bestProfile > 0;
    searched_.valid = true;
    searched_.time = me.time;
    searched_.lanes.assign(lanes.begin(), lanes.end());
    searched_.slowestSpeed = style.slowestSpeed;
    searched_.hasGoal = !std::isnan(style.goalX);
}

}  // namespace autopilot
