// The physics-step checks: near misses of traffic cars on both sides, flashing the car ahead
// out of the lane, and putting a car that stopped or left the road back on it.

#include <algorithm>
#include <climits>
#include <cmath>

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "platform/prefs.h"
#include "road/RoadPool.h"
#include "vehicle/CarController.h"

namespace levelplay {
using namespace engine;

namespace {

/// Below this the car counts as stopped, km/h.
constexpr double kStoppedSpeed = 5;
/// Farther than this from the centre line or above the road the car counts as lost, m.
constexpr double kRoadLimit = 10;
/// Where and how fast a recovered car goes on: ahead along the centre line, m and m/s.
constexpr double kRecoveryAhead = 10;
constexpr double kRecoveryHeight = 2;
constexpr double kRecoverySpeed = 20;

}  // namespace

void PlayerHandler::AddCurrency(int amount) {
    const long long sum = static_cast<long long>(Prefs::getInt("Currency")) + amount;
    Prefs::setInt("Currency", static_cast<int32_t>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

Vec3 PlayerHandler::RayOrigin() const {
    if (const vehicle::CarController* car = carController.get())
        if (const SceneObject* com = car->centreOfMass.get()) return com->transform().position();
    if (const PhysicsBody* body = rigid.get()) return body->worldCenterOfMass();
    return transform().position();
}

void PlayerHandler::CheckNearMiss() {
    if (Scenes::activeIndex() != 3 && compareTag("Player")) {
        const Vec3 origin = RayOrigin();
        const Vec3 right = transform().right();
        CheckSide(origin, -right, currentTrafficCarNameLeft, Side::Left);
        CheckSide(origin, right, currentTrafficCarNameRight, Side::Right);

        // Flashing the high beam asks the car ahead to change lanes; the ray is cast only then.
        const vehicle::CarController* car = carController.get();
        RaycastHit hit;
        if (car && car->highBeamHeadLightsOn &&
            Physics::raycast(origin, transform().forward(), hit, kForwardRay, kit_->trafficCarsLayer, false)) {
            SceneObject* ahead = hit.body ? &hit.body->object() : hit.object();
            if (ahead) ahead->sendMessage("ChangeLines");
        }
    }
    // Written once per run: the key stays 1 and the saved game is not touched every step.
    if (nearpassforachivements > 99 && !nearMissAchievementWritten_) {
        Prefs::setInt("Achievements_5", 1);
        nearMissAchievementWritten_ = true;
    }
}

void PlayerHandler::CheckSide(Vec3 origin, Vec3 direction, std::string& carBeside, Side side) {
    RaycastHit hit;
    const bool hitAny = Physics::raycast(origin, direction, hit, kSideRay, kit_->trafficCarsLayer, true);
    // A traffic car's trigger volume reaches out beside it: inside its reach the car is level
    // with the player. Its solid body, or nothing, means the pass is over.
    if (hitAny && hit.collider && hit.collider->isTrigger) {
        carBeside = hit.collider->object().root().name();
        return;
    }
    if (!carBeside.empty() && speed > minimumSpeedForGainScore()) NearMiss(side);
    carBeside.clear();
}

void PlayerHandler::NearMiss(Side side) {
    nearMisses += 1;
    comboTime = 0;
    combo += 1;
    if (!(maxCombo > combo)) maxCombo = combo;
    const int reward = NearMissReward(Scenes::activeIndex());
    if (reward > 0) {
        score += reward;
        nearpassforachivements = nearpassforachivements + 1;
    }
    OnNearMiss(this, reward, side);
    AddCurrency(reward);
}

void PlayerHandler::CheckStatus() {
    if (!compareTag("Player") || !roadPooling) return;
    PhysicsBody* body = rigid.get();
    if (!body || body->isKinematic) return;
    if (const kit::RunState* run = kit::RunState::instance(); run && !run->gameStarted) return;

    const Vec3 p = transform().position();
    if (speed >= kStoppedSpeed && std::fabs(p.x) <= kRoadLimit && std::fabs(p.y) <= kRoadLimit) return;
    // A running car cannot stand still or wander off: it goes on along the centre line.
    transform().setPositionAndRotation(Vec3(0, kRecoveryHeight, p.z + kRecoveryAhead), Quat::identity());
    body->setAngularVelocity(Vec3{});
    body->setVelocity(Vec3(0, 0, kRecoverySpeed));
}

}  // namespace levelplay
