#include "levelplay/MissionRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/HighwaySettings.h"
#include "kit/LevelRules.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "levelplay/ReviveOffer.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "shell/SoundSetting.h"
#include "vehicle/CarController.h"
#include "vehicle/Vehicles.h"

namespace levelplay {
using namespace engine;
using Mode = LevelFlow::Mode;
using Side = PlayerHandler::Side;

namespace {

/// Both result canvases are active: no result has been decided yet.
bool resultOpen() { return find("KX_Gameover Canvas") && find("KX_MissionComp Canvas"); }

void hideObject(const char* name) {
    if (SceneObject* o = find(name)) o->setActive(false);
}

/// N of "<prefix>N(Clone)", a copy of template number N; 0 for any other name.
int cloneNumber(std::string_view name, std::string_view prefix) {
    constexpr std::string_view suffix = "(Clone)";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return 0;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 2 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

enum class Weight { None, Light, Heavy };

/// Player cars 1 to 5 are light, 6 to 13 strong.
Weight playerCarWeight(std::string_view name) {
    const int n = cloneNumber(name, "Playercar");
    if (n >= 1 && n <= 5) return Weight::Light;
    if (n >= 6 && n <= 13) return Weight::Heavy;
    return Weight::None;
}

/// Traffic cars 4, 12, 13 and 14 are heavy (trucks and buses), 1 to 11 otherwise light.
Weight trafficCarWeight(std::string_view name) {
    const int n = cloneNumber(name, "TrafficCar");
    if (n == 4 || n == 12 || n == 13 || n == 14) return Weight::Heavy;
    if (n >= 1 && n <= 11) return Weight::Light;
    return Weight::None;
}

/// The text of a label, a world text or an interface text; empty when it has neither.
std::string labelText(const SceneObject& label) {
    if (const TextMesh* mesh = label.getComponent<TextMesh>()) return mesh->text;
    if (const Text* text = label.getComponent<Text>()) return text->text;
    return {};
}

void setText(SceneObject* o, std::string text) {
    if (!o) return;
    if (Text* t = o->getComponent<Text>()) t->text = std::move(text);
    else if (TextMesh* mesh = o->getComponent<TextMesh>()) mesh->text = std::move(text);
}

std::string percentText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g%%", value);
    return text;
}

/// The truck's own controller; the player car riding inside it has one too.
vehicle::CarController* truckController(SceneObject& truck, const vehicle::CarController* playerCar) {
    std::vector<vehicle::CarController*> controllers;
    truck.getComponentsInChildren(controllers, true);
    for (vehicle::CarController* c : controllers)
        if (c != playerCar) return c;
    return nullptr;
}

}  // namespace

std::vector<std::string> MissionRules::completionKeys(int level) {
    using When = kit::LevelRules::When;
    const kit::LevelRules& rules = kit::levelRules(level);
    std::vector<std::string> keys;
    for (const kit::LevelRules::Achievement& achievement : rules.achievements) {
        if (!achievement.key) continue;
        if (achievement.when == When::NoCrash && PlayerHandler::crashedOnce) continue;
        if (achievement.when == When::NearMissAchievementSaved && Prefs::getInt("Achievements_5") != 1) continue;
        keys.emplace_back(achievement.key);
    }
    if (rules.unlockKey) keys.emplace_back(rules.unlockKey);
    return keys;
}

// ---- Triggers -------------------------------------------------------------------------------------

void MissionRules::triggerEntered(Collider& other) {
    SceneObject& entering = other.object();
    if (player_.compareTag("Player") && entering.compareTag("TruckInternalCube")) loadIntoTruck(entering.root());
    if (!entering.compareTag("TagMissionCompleted") || !resultOpen()) return;
    if (player_.compareTag("RaceCar")) opponentFinished();
    else if (player_.compareTag("Player")) playerFinished();
}

void MissionRules::loadIntoTruck(SceneObject& truck) {
    log("OnTriggerEnter Turck Internal");
    if (vehicle::CarController* c = truckController(truck, player_.carController.get())) {
        c->canControl = true;
        c->tuning.maxSpeed = kTruckLoadedSpeed;
    }
    player_.rescueTruck = &truck;
    player_.invoke(&PlayerHandler::leaveTruck, kTruckRide);
}

void MissionRules::leaveTruck() {
    log("30sec");
    SceneObject* truck = player_.rescueTruck.get();
    vehicle::CarController* c = truck ? truckController(*truck, player_.carController.get()) : nullptr;
    if (c) c->canControl = false;
    player_.object().setParent(nullptr);
    if (c) c->tuning.maxSpeed = kTruckFreeSpeed;
    const PhysicsBody* truckBody = truck ? truck->getComponent<PhysicsBody>() : nullptr;
    const Vec3 truckVelocity = truckBody ? truckBody->velocity() : Vec3{};
    if (truck) {
        const Vec3 at = truck->transform().position();
        truck->transform().setPosition({at.x, at.y, player_.transform().position().z + kTruckAhead});
    }
    // The car the truck carried drives on at the truck's speed, repaired: left frozen where
    // the truck let it go, the run could never go on.
    // A car the truck's loading bay froze has its colliders off.
    const Collider* box = player_.object().getComponent<Collider>();
    if (box && !box->enabled() && player_.rigid && player_.rigid->isKinematic) {
        vehicle::Vehicles::setRiding(player_.object(), false, truckVelocity);
        player_.object().transform().setRotation(Quat::identity());
        repairHealth();
        // The car rode without colliders: a finish line the truck carried it over counts.
        const SceneObject* finish = findWithTag("TagMissionCompleted");
        if (finish && finish->activeInHierarchy() && !player_.gameOver && resultOpen() &&
            player_.transform().position().z >= finish->transform().position().z)
            playerFinished();
    }
}

void MissionRules::repairHealth() {
    player_.healthBar = find("HealthSlider");
    SceneObject* bar = player_.healthBar.get();
    Slider* slider = bar ? bar->getComponent<Slider>() : nullptr;
    if (!slider) return;
    slider->setValue(slider->maxValue);
    if (bar->childCount() > 4) setText(bar->child(4), percentText(slider->value()));
}

void MissionRules::opponentFinished() {
    std::vector<SceneObject*> labels;
    findObjectsWithTag("3dText", labels);
    const kit::LevelRules& rules = kit::activeLevelRules();
    for (SceneObject* label : labels) {
        SceneObject& car = label->root();
        if (!car.compareTag("Player")) continue;
        // A run the player has already lost or won gets no second result.
        if (const PlayerHandler* player = car.getComponent<PlayerHandler>(); player && player->gameOver)
            return;
        const std::string position = labelText(*label);
        // In the knockout race only the last two places are out.
        if (rules.onlyLastTwoPlacesLose && position != "4" && position != "5") continue;
        PlayerHandler::reasonOfGameOver = "Another Car Win. Your Position is " + position;
        // Closes the latch in every level, so the player cannot still win the lost race on the
        // way to the game-over panel, nor the next opponent end it a second time.
        hideObject("KX_MissionComp Canvas");
        // Ending through this opponent's handler stops the opponent and shows its (empty)
        // figures; the player drives on until the game-over sequence freezes the game.
        player_.loseRun();
        return;
    }
}

void MissionRules::playerFinished() {
    // A lost run that left the mission-complete canvas up (time over, the bomb) stays lost.
    if (player_.gameOver) return;
    const kit::LevelRules& rules = kit::activeLevelRules();
    if (rules.stuntsToWin > 0 && PlayerHandler::stuntCount < rules.stuntsToWin) {
        hideObject("KX_MissionComp Canvas");
        PlayerHandler::reasonOfGameOver = "Atleast 20 stunts to win";
        player_.loseRun();
        return;
    }
    hideObject("KX_Gameover Canvas");
    PlayerHandler::reasonOfGameOver = "Congratulation! You Win the Race";
    player_.completeMission();
    if (rules.hidesHealthBarAtFinish) hideObject("HealthSlider");
}

// ---- Contacts -----------------------------------------------------------------------------------

void MissionRules::contactEntered(const Contact& contact) {
    // Once the run has ended, bumps change nothing of it.
    if (!player_.compareTag("Player") || player_.gameOver) return;
    if (kit::activeLevelRules().hasHealthBar) healthHit(contact);
    const bool stunt = (contact.collider && contact.collider->object().compareTag("StuntWithScore")) ||
                       (contact.object && contact.object->compareTag("StuntWithScore"));
    if (stunt) stuntHit();
    if (PlayerHandler::stuntsForAchievements > 99 && !PlayerHandler::crashedOnce && !stuntAchievementWritten_) {
        Prefs::setInt("Achievements_14", 1);
        stuntAchievementWritten_ = true;
    }
    crash(contact);
}

void MissionRules::healthHit(const Contact& contact) {
    player_.healthBar = find("HealthSlider");
    SceneObject* bar = player_.healthBar.get();
    Slider* slider = bar ? bar->getComponent<Slider>() : nullptr;
    if (!slider || !contact.object) return;
    const Weight traffic = trafficCarWeight(contact.object->root().name());
    const Weight car = playerCarWeight(player_.name());
    if (traffic == Weight::None || car == Weight::None) return;

    const bool light = car == Weight::Light;
    const int loss = traffic == Weight::Heavy ? (light ? 50 : 10) : (light ? 20 : 5);
    slider->setValue(slider->value() - loss);
    SceneObject* popup = bar->childCount() > 0 ? bar->child(0) : nullptr;
    setText(popup, "life reduce " + std::to_string(loss) + "%");
    player_.cancelInvoke(&PlayerHandler::hideHealthPopup);
    player_.invoke(&PlayerHandler::hideHealthPopup, traffic == Weight::Heavy ? 3.0 : 2.0);
    if (bar->childCount() > 4) setText(bar->child(4), percentText(slider->value()));
    if (popup) popup->setActive(true);
}

void MissionRules::hideHealthPopup() {
    SceneObject* bar = player_.healthBar.get();
    if (bar && bar->childCount() > 0) bar->child(0)->setActive(false);
}

void MissionRules::stuntHit() {
    const kit::LevelRules& rules = kit::activeLevelRules();
    const int reward = rules.stuntReward;
    if (reward == 0) return;
    PlayerHandler::stuntsForAchievements = PlayerHandler::stuntsForAchievements + 1;
    PlayerHandler::nearMiss(&player_, reward, Side::Center);
    PlayerHandler::addCurrency(reward);
    player_.moneyBanked += reward;
    if (rules.stuntsToWin > 0) {
        PlayerHandler::stuntCount = PlayerHandler::stuntCount + 1;
        setText(find("STUNT_VALUE"),
                std::to_string(PlayerHandler::stuntCount.get()) + " / " + std::to_string(rules.stuntsToWin));
    }
}

void MissionRules::crash(const Contact& contact) {
    if (contact.pointCount < 1) return;
    const Vec3 v = contact.relativeVelocity;
    const Vec3 up = player_.transform().up();
    const Vec3 last = contact.point(contact.pointCount - 1).normal;
    const Vec3 first = contact.point(0).normal;
    // Landing on the road or on a roof pushes along the car's up axis and is no crash: the
    // more the normals point up, the less of the impact counts, and never less than none.
    const double along = std::max(0.0, 1 - (std::fabs(dot(up, last)) + std::fabs(dot(up, first))));
    const Vec3 w = v * along;
    const Vec3 direction = w.normalized();
    const kit::HighwaySettings& settings = player_.settings();
    const double threshold = settings.minimumCollisionForGameOver;  // m/s
    if (std::fabs(dot(last, direction)) * w.length() < threshold &&
        std::fabs(dot(first, direction)) * w.length() < threshold)
        return;

    player_.combo = 0;
    if (v.length() < threshold || !contact.object || layerBit(contact.object->layer()) != settings.trafficCarsLayer)
        return;

    const kit::RunState* run = kit::RunState::instance();
    if (run && run->mode == Mode::Bomb) {
        player_.bombHealth -= v.length() / 2;
        return;
    }
    log("OnCollisionEnter");
    if (!vehicle::CarController::boosterIsOn && kit::activeLevelRules().offersRevive) {
        offerRevive(contact);
        return;
    }
    if (vehicle::CarController* car = player_.carController.get(); car && resultOpen()) car->resetOwn();
}

void MissionRules::offerRevive(const Contact& contact) {
    SceneObject* panel = find("RewardedVideoPanel");
    if (!panel) return;
    PlayerHandler::nearMissesForAchievements = 0;
    PlayerHandler::stuntsForAchievements = 0;
    PlayerHandler::crashedOnce = true;
    if (!AdNetworks::enabled()) {
        // With the ad networks off there is no video to offer: the crash ends the run as a
        // declined offer would.
        PlayerHandler::carCrashed = true;
        declineRevive();
        return;
    }
    if (panel->childCount() > 0) panel->child(0)->setActive(true);
    Time::setTimeScale(0);
    PlayerHandler::carCrashed = true;
    AudioListener::setPause(true);
    // The car that was hit leaves the road, so a revived run does not start inside it.
    contact.object->root().setActive(false);
}

void MissionRules::declineRevive() {
    shell::SoundSetting::applyToListener();
    if (resultOpen()) {
        PlayerHandler::reasonOfGameOver = "Your Car is Crashed";
        hideObject("KX_MissionComp Canvas");
        if (SceneObject* glass = findWithTag("Breakablescreen"))
            if (Image* cracks = glass->getComponent<Image>()) cracks->setEnabled(true);
        player_.loseRun();
    }
    // With the result already decided (a run won or lost just before the crash) there is
    // nothing left to decline: the offer closes anyway, so it never covers that result.
    ReviveOffer::hidePanelPages();
}

}  // namespace levelplay
