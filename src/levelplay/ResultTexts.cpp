/*
 * Turns a run's figures from its PlayerHandler into the texts of a results panel. The short show()
 * reads the pay rates from the kit's settings and hands them to the full one, which opens the
 * content, writes the reason and then fills the rows. The money is only displayed here; nothing is
 * paid into the saved game.
 */
#include "levelplay/ResultTexts.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "ads/AdHub.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"

namespace levelplay {
using namespace engine;

namespace {

void write(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->text = value;
}

/// A row's money: `amount` when its rate pays anything; a row whose rate is 0 pays nothing,
/// so its money and the coin beside it go and the row shows only its statistic.
void writeMoney(const Ref<Text>& text, double amount, int rate) {
    Text* t = text.get();
    if (!t) return;
    // The rate decides, not the amount: 0 km at a rate of 5 shows "0" with its coin, while a rate
    // of 0 hides both.
    const bool paid = rate != 0;
    t->text = paid ? ResultTexts::whole(amount) : std::string();
    SceneObject& money = t->object();
    if (money.activeSelf() != paid) money.setActive(paid);
    // Coins are looked for among the text's siblings, by exact name and one level deep.
    if (SceneObject* row = money.parent())
        for (int i = 0; i < row->childCount(); ++i)
            if (SceneObject* coin = row->child(i); coin->name() == "Coin" && coin->activeSelf() != paid) coin->setActive(paid);
}

}  // namespace

void ResultTexts::describe(Fields& f) {
    f("content", content);
    f("totalScore", totalScore);
    f("subTotalMoney", subTotalMoney);
    f("totalMoney", totalMoney);
    f("totalDistance", totalDistance);
    f("totalNearMiss", totalNearMiss);
    f("totalOverspeed", totalOverspeed);
    f("totalOppositeDirection", totalOppositeDirection);
    f("totalDistanceMoney", totalDistanceMoney);
    f("totalNearMissMoney", totalNearMissMoney);
    f("totalOverspeedMoney", totalOverspeedMoney);
    f("totalOppositeDirectionMoney", totalOppositeDirectionMoney);
    f("totalBanked", totalBanked);
}

// Without a settings record the rate is 0, which makes writeMoney hide that row's money.
int ResultTexts::distanceMoneyPerKm() {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    return kit ? kit->distanceMoneyPerKm : 0;
}
int ResultTexts::overspeedMoneyPerSecond() {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    return kit ? kit->overspeedMoneyPerSecond : 0;
}
int ResultTexts::oppositeDirectionMoneyPerSecond() {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    return kit ? kit->oppositeDirectionMoneyPerSecond : 0;
}

std::string ResultTexts::whole(double value) {
    if (!std::isfinite(value)) return "0";
    // Money and score are the saved game's 32-bit integers; show what they could hold.
    const double floored = std::floor(value);
    // Limits are tested before the cast, because converting an out-of-range double to an integer
    // is undefined. Flooring turns 345.6 into 345 and -0.5 into -1.
    const long long clamped = floored >= double(INT_MAX) ? INT_MAX : floored <= double(INT_MIN) ? INT_MIN : (long long)floored;
    return std::to_string(clamped);
}

std::string ResultTexts::fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    // Rounds where whole() floors: 3.456 with two decimals gives "3.46".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

void ResultTexts::show(const PlayerHandler* player) {
    show(player, Rates{distanceMoneyPerKm(), overspeedMoneyPerSecond(), oppositeDirectionMoneyPerSecond()});
}

void ResultTexts::show(const PlayerHandler* player, const Rates& rates) {
    if (SceneObject* body = content.get()) {
        // Tested before the content is switched on, so the ad is asked for only when the panel
        // opens; calling show() again on an open panel just refreshes the figures.
        if (!body->activeSelf())
            if (ads::AdHub* ads = ads::AdHub::instance()) ads->showPauseAd();
        body->setActive(true);
    }
    SceneObject* reason = find("ReasonOfGameOver");
    if (Text* sentence = reason ? reason->getComponent<Text>() : nullptr)
        sentence->text = PlayerHandler::reasonOfGameOver.get();
    else
        log("KX_ResultTexts: the scene has no \"ReasonOfGameOver\" text; the reason is not shown");

    // Without a player each figure falls back to zero and the panel is still filled.
    const double score = player ? player->score : 0;
    const double distance = player ? player->distance : 0;
    const int nearMisses = player ? player->nearMisses : 0;
    const double overspeed = player ? player->highSpeedTotal : 0;
    const double opposite = player ? player->oppositeDirectionTotal : 0;
    write(totalScore, whole(score));
    write(totalDistance, fixed(distance, 2));
    write(totalNearMiss, std::to_string(nearMisses));
    write(totalOverspeed, fixed(overspeed, 1));
    write(totalOppositeDirection, fixed(opposite, 1));
    // Pay comes from the unrounded distance: 3.456 km at 100 per km shows "3.46" but pays 345.
    writeMoney(totalDistanceMoney, distance * rates.perKm, rates.perKm);
    // What the near misses paid as they happened, at the level's own rate.
    write(totalNearMissMoney, std::to_string(player ? player->nearMissMoney : 0));
    writeMoney(totalOverspeedMoney, overspeed * rates.perOverspeedSecond, rates.perOverspeedSecond);
    writeMoney(totalOppositeDirectionMoney, opposite * rates.perOppositeSecond, rates.perOppositeSecond);
    // This sum already contains the near-miss money written above, so the two must not be added
    // together.
    write(totalBanked, std::to_string(player ? player->moneyBanked : 0));
}

// Receivers are reached by message name, so renaming a handler breaks the link without a compile
// error.
void ResultTexts::animate(SceneObject& panel) {
    panel.broadcastMessage("Animate");
    panel.broadcastMessage("GetNumber");
}

}  // namespace levelplay
