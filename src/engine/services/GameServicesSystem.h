#pragma once
// The stand-in game-services client as an engine system. Each call queues its outcome to be
// delivered once the client's latency has passed on the engine's real-time clock, at the
// start of a frame; what it records goes to the saved game's file (prefs::ServiceTables)
// when the call is made, so a killed process keeps every unlock the client accepted.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "platform/game_services.h"

namespace engine {

class GameServicesSystem : public EngineSystem {
public:
    GameServicesSystem();

    void beginFrame(double realSeconds) override;

    GameServicesSettings settings;

    void initialize() { initialized_ = true; }
    bool initialized() const { return initialized_; }
    bool signedIn() const { return signedIn_; }
    void authenticate(std::function<void(bool)> done);
    void reportProgress(const std::string& id, double percent, std::function<void(bool)> done);
    void increment(const std::string& id, int32_t steps, std::function<void(bool)> done);
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done);
    void loadAchievements(std::function<void(bool, std::vector<AchievementStatus>)> done);
    void loadScores(const std::string& leaderboardId, int limit,
                    std::function<void(bool, std::vector<LeaderboardEntry>)> done);
    void show(ServicesScreen screen);
    ServicesScreen requestedScreen() const { return screen_; }

private:
    /// Why a report or listing cannot be served now; empty when it can.
    std::string refusal() const;
    bool knownAchievement(const std::string& id) const;
    /// Runs `fn` once the latency has passed.
    void post(std::function<void()> fn);
    /// Queues `done(false)` with a log line saying why.
    void refuse(const std::string& what, const std::string& why, std::function<void(bool)> done);

    struct Pending {
        double dueAt;
        std::function<void()> fn;
    };
    double clock_ = 0;
    bool initialized_ = false, signedIn_ = false;
    ServicesScreen screen_ = ServicesScreen::None;
    std::vector<Pending> queue_, due_;
};

/// Reads project.json's "gameServices" section into `settings`; the first fault found, or
/// "" when there is none.
std::string parseGameServicesSettings(const nlohmann::json& section, GameServicesSettings& settings);

}  // namespace engine
