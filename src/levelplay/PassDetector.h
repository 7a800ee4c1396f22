#pragma once
// Watches the traffic the player car passes, owned by its handler and run every physics
// step: side rays find the car beside on each side, and once it is gone the pass is
// complete. A near miss pays the level's reward; in the knockout race overtaking one of the
// race's opponents pays by the player's race position, and passing traffic pays nothing. Flashing the high beam asks the car ahead to change lanes.

#include <string>
#include <string_view>

#include "levelplay/ScorePopups.h"
#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;

class PassDetector {
public:
    using Side = ScorePopups::Side;

    /// m, side rays of the near-miss test.
    static constexpr double kSideRay = 1.0;
    /// m, the ray that flashes the traffic car ahead.
    static constexpr double kForwardRay = 20.0;
    /// m, side rays and the flashing ray of the knockout race.
    static constexpr double kKnockoutSideRay = 10.0;
    static constexpr double kKnockoutForwardRay = 40.0;

    /// Money and score of a knockout overtake by the player's race position label.
    struct KnockoutReward {
        int money = 0;
        int score = 0;
    };
    static KnockoutReward knockoutReward(std::string_view position);

    explicit PassDetector(PlayerHandler& player) : player_(player) {}
    PassDetector(const PassDetector&) = delete;
    PassDetector& operator=(const PassDetector&) = delete;

    /// Near misses on both sides where the level counts them, the flash ahead, and the
    /// hundred-near-misses achievement.
    void checkNearMisses();
    /// The knockout race's pass rule: overtakes pay by the player's race position.
    void checkOvertakes();

private:
    /// A side ray's pass: remembers the car beside, or completes a near miss once it is gone.
    void checkSide(engine::Vec3 origin, engine::Vec3 direction, std::string& carBeside, Side side);
    void checkKnockoutSide(engine::Vec3 origin, engine::Vec3 direction, std::string& carBeside, bool& rivalBeside,
                           Side side);
    /// Asks the traffic car up to `reach` m ahead to change lanes while the high beam is on.
    void flashCarAhead(engine::Vec3 origin, double reach);
    void nearMiss(Side side);
    /// A completed knockout pass; only a rival passed (`rival`) earns the position's reward.
    void overtake(Side side, bool rival);
    /// Counts a pass into the near-miss chain.
    void countPass();
    engine::Vec3 rayOrigin() const;

    PlayerHandler& player_;
    /// "Achievements_5" was written in this run.
    bool nearMissAchievementWritten_ = false;
    /// The car beside on each side in the knockout race is one of the race's opponents.
    bool rivalLeft_ = false, rivalRight_ = false;
};

}  // namespace levelplay
