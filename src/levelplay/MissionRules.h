#pragma once
// The mission rules of the player car, owned by its handler: what a trigger or a contact
// means for the run in the running level. The finish line for the player and for opponents,
// the rescue truck, stunts, health hits, crashes with the revive offer and the loss when it
// is declined, and the keys a won level saves.
//
// The result latch: during play both result canvases are active, and a result hides one of
// them. The finish rules act only while both are there, so a run gets one result.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace levelplay {
class PlayerHandler;

class MissionRules {
public:
    /// km/h: the truck's top speed while it carries the car, and once it has handed it back.
    static constexpr double kTruckLoadedSpeed = 400.0;
    static constexpr double kTruckFreeSpeed = 20.0;
    /// s the truck carries the car; m ahead of the car the truck goes afterwards.
    static constexpr double kTruckRide = 30.0;
    static constexpr double kTruckAhead = 500.0;

    explicit MissionRules(PlayerHandler& player) : player_(player) {}
    MissionRules(const MissionRules&) = delete;
    MissionRules& operator=(const MissionRules&) = delete;

    /// The keys a won level writes with the value 1, achievement keys first and the next
    /// level's unlock key last. Reads the run's crash flag and the saved "Achievements_5".
    static std::vector<std::string> completionKeys(int level);

    /// The rescue truck's load bay and the finish line.
    void triggerEntered(engine::Collider& other);
    /// Health hits, stunts and crashes of the player car.
    void contactEntered(const engine::Contact& contact);
    /// Hands the car back from the rescue truck and sends the truck ahead.
    void leaveTruck();
    /// Fills the health bar again.
    void repairHealth();
    /// Hides the health bar's popup.
    void hideHealthPopup();
    /// The revive offer was declined, or had no video: the run ends as lost with
    /// "Your Car is Crashed" and the cracked screen, and the offer closes.
    void declineRevive();

private:
    void loadIntoTruck(engine::SceneObject& truck);
    void opponentFinished();
    void playerFinished();
    void healthHit(const engine::Contact& contact);
    void stuntHit();
    void crash(const engine::Contact& contact);
    void offerRevive(const engine::Contact& contact);

    PlayerHandler& player_;
    /// "Achievements_14" was written in this run.
    bool stuntAchievementWritten_ = false;
};

}  // namespace levelplay
