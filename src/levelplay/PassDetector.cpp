#include "levelplay/PassDetector.h"

#include "kit/HighwaySettings.h"
#include "kit/LevelRules.h"
#include "levelplay/PlayerHandler.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "vehicle/CarController.h"

namespace levelplay {
using namespace engine;

namespace {

/// The text of a label, a world text or an interface text; empty when it has neither.
std::string labelText(const SceneObject& label) {
    if (const TextMesh* mesh = label.getComponent<TextMesh>()) return mesh->text;
    if (const Text* text = label.getComponent<Text>()) return text->text;
    return {};
}

}  // namespace

PassDetector::KnockoutReward PassDetector::knockoutReward(std::string_view position) {
    if (position == "5") return {1000, 1000};
    if (position == "4") return {2000, 2000};
    if (position == "3") return {3000, 3000};
    if (position == "2" || position == "1") return {5000, 3000};
    return {};
}

Vec3 PassDetector::rayOrigin() const {
    if (const vehicle::CarController* car = player_.carController.get())
        if (const SceneObject* com = car->centreOfMass.get()) return com->transform().position();
    if (const PhysicsBody* body = player_.rigid.get()) return body->worldCenterOfMass();
    return player_.transform().position();
}

void PassDetector::flashCarAhead(Vec3 origin, double reach) {
    // The ray is cast only while the high beam is on.
    const vehicle::CarController* car = player_.carController.get();
    RaycastHit hit;
    if (car && car->highBeamHeadLightsOn &&
        Physics::raycast(origin, player_.transform().forward(), hit, reach, player_.settings().trafficCarsLayer, false)) {
        SceneObject* ahead = hit.body ? &hit.body->object() : hit.object();
        if (ahead) ahead->sendMessage("ChangeLines");
    }
}

void PassDetector::countPass() {
    player_.nearMisses += 1;
    player_.comboTime = 0;
    player_.combo += 1;
    if (!(player_.maxCombo > player_.combo)) player_.maxCombo = player_.combo;
}

// ---- Near misses -------------------------------------------------------------------------------

void PassDetector::checkNearMisses() {
    if (kit::activeLevelRules().passRule == kit::LevelRules::PassRule::NearMiss && player_.compareTag("Player")) {
        const Vec3 origin = rayOrigin();
        const Vec3 right = player_.transform().right();
        checkSide(origin, -right, player_.currentTrafficCarNameLeft, Side::Left);
        checkSide(origin, right, player_.currentTrafficCarNameRight, Side::Right);
        // Flashing the high beam asks the car ahead to change lanes.
        flashCarAhead(origin, kForwardRay);
    }
    // Written once per run: the key stays 1 and the saved game is not touched every step.
    if (PlayerHandler::nearMissesForAchievements > 99 && !nearMissAchievementWritten_) {
        Prefs::setInt("Achievements_5", 1);
        nearMissAchievementWritten_ = true;
    }
}

void PassDetector::checkSide(Vec3 origin, Vec3 direction, std::string& carBeside, Side side) {
    RaycastHit hit;
    const bool hitAny = Physics::raycast(origin, direction, hit, kSideRay, player_.settings().trafficCarsLayer, true);
    // A traffic car's trigger volume reaches out beside it: inside its reach the car is level
    // with the player. Its solid body, or nothing, means the pass is over.
    if (hitAny && hit.collider && hit.collider->isTrigger) {
        carBeside = hit.collider->object().root().name();
        return;
    }
    if (!carBeside.empty() && player_.speed > player_.minimumSpeedForGainScore()) nearMiss(side);
    carBeside.clear();
}

void PassDetector::nearMiss(Side side) {
    countPass();
    const int reward = kit::activeLevelRules().nearMissReward;
    if (reward > 0) {
        player_.score += reward;
        PlayerHandler::nearMissesForAchievements = PlayerHandler::nearMissesForAchievements + 1;
    }
    PlayerHandler::nearMiss(&player_, reward, side);
    PlayerHandler::addCurrency(reward);
    player_.moneyBanked += reward;
    player_.nearMissMoney += reward;
}

// ---- The knockout race -----------------------------------------------------------------------------

void PassDetector::checkOvertakes() {
    if (!player_.compareTag("Player")) return;
    const Vec3 origin = rayOrigin();
    const Vec3 right = player_.transform().right();
    checkKnockoutSide(origin, -right, player_.currentTrafficCarNameLeft, rivalLeft_, Side::Left);
    checkKnockoutSide(origin, right, player_.currentTrafficCarNameRight, rivalRight_, Side::Right);
    flashCarAhead(origin, kKnockoutForwardRay);
}

void PassDetector::checkKnockoutSide(Vec3 origin, Vec3 direction, std::string& carBeside, bool& rivalBeside,
                                     Side side) {
    // Here the car beside is its solid body; its wider trigger volume would end every pass
    // before the car is actually passed, so the rays look through triggers.
    RaycastHit hit;
    if (Physics::raycast(origin, direction, hit, kKnockoutSideRay, player_.settings().trafficCarsLayer, false) &&
        hit.collider) {
        carBeside = hit.collider->object().root().name();
        rivalBeside = false;
        return;
    }
    // The opponents drive on the default layer, beside the scenery: only a car tagged as one counts.
    if (Physics::raycast(origin, direction, hit, kKnockoutSideRay, layerBit(0), false) && hit.collider) {
        const SceneObject& car = hit.collider->object().root();
        if (car.compareTag("RaceCar")) {
            carBeside = car.name();
            rivalBeside = true;
            return;
        }
    }
    if (!carBeside.empty() && player_.speed > player_.minimumSpeedForGainScore()) overtake(side, rivalBeside);
    carBeside.clear();
    rivalBeside = false;
}

void PassDetector::overtake(Side side, bool rival) {
    countPass();
    // The race position label: the first child of the first child of the first child.
    std::string position;
    SceneObject* label = &player_.object();
    for (int depth = 0; depth < 3 && label; ++depth) label = label->childCount() > 0 ? label->child(0) : nullptr;
    if (label) position = labelText(*label);
    log(position + " aa");
    // Only the race's opponents pay: the traffic around them would pay a fortune a run.
    const KnockoutReward reward = rival ? knockoutReward(position) : KnockoutReward{};
    player_.score += reward.score;
    PlayerHandler::nearMiss(&player_, reward.money, side);
    PlayerHandler::addCurrency(reward.money);
    player_.moneyBanked += reward.money;
    player_.nearMissMoney += reward.money;
}

}  // namespace levelplay
