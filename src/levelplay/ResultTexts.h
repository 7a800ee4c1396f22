#pragma once
// What the game-over and mission-complete panels share: the panel body, the texts of the
// run's statistics and their money values, and how both are written. The near-miss money is
// what the near misses and overtakes paid during the run, and the total is everything the
// run paid. The distance, overspeed and opposite-lane rows show money only where the kit
// gives them a rate; the game pays none of it, so with the shipped rates of 0 those rows
// show their statistic alone and the rows add up to what was banked.

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class PlayerHandler;

struct ResultTexts {
    /// The panel body, hidden in the scene until a result is shown.
    engine::Ref<engine::SceneObject> content;
    engine::Ref<engine::Text> totalScore;
    /// Not written by the panels.
    engine::Ref<engine::Text> subTotalMoney;
    /// The level reward (mission-complete panel only).
    engine::Ref<engine::Text> totalMoney;
    engine::Ref<engine::Text> totalDistance;
    engine::Ref<engine::Text> totalNearMiss;
    engine::Ref<engine::Text> totalOverspeed;
    engine::Ref<engine::Text> totalOppositeDirection;
    engine::Ref<engine::Text> totalDistanceMoney;
    engine::Ref<engine::Text> totalNearMissMoney;
    engine::Ref<engine::Text> totalOverspeedMoney;
    engine::Ref<engine::Text> totalOppositeDirectionMoney;
    /// What the run paid into "Currency", the level reward included once it is paid.
    engine::Ref<engine::Text> totalBanked;

    void describe(engine::Fields& f);

    /// Money per km, per second at overspeed and per second in the opposite lanes, from the
    /// kit properties (0 without them). Near misses show what they paid, at the level's rate.
    static int distanceMoneyPerKm();
    static int overspeedMoneyPerSecond();
    static int oppositeDirectionMoneyPerSecond();

    /// Rounded down, no decimals: 1234.9 -> "1234".
    static std::string whole(double value);
    /// Rounded to `decimals`: 3.456 km -> "3.46".
    static std::string fixed(double value, int decimals);

    /// Money per km, per second at overspeed and per second in the opposite lanes.
    struct Rates {
        int perKm = 0, perOverspeedSecond = 0, perOppositeSecond = 0;
    };

    /// Opens the body (the ad hub's pause-time call when it was hidden), writes the reason
    /// sentence and fills the statistics and money values from `player` (zeros without one),
    /// at the kit's rates or the given ones. A row whose rate is 0 hides its money.
    void show(const PlayerHandler* player);
    void show(const PlayerHandler* player, const Rates& rates);
    /// Starts the rows: "Animate", then "GetNumber", to everything below `panel`.
    static void animate(engine::SceneObject& panel);
};

}  // namespace levelplay
