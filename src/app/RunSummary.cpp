#include "app/RunSummary.h"

#include <nlohmann/json.hpp>

#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/prefs.h"

namespace app {
void RunSummary::collect() {
    gameSeconds = engine::Time::timeSinceLevelLoad();
    frames = engine::Time::frameCount();
    currency = engine::Prefs::getInt("Currency");
    std::vector<levelplay::PlayerHandler*> handlers;
    for (engine::Component* c : engine::allComponents())
        if (auto* h = dynamic_cast<levelplay::PlayerHandler*>(c); h && h->object().compareTag("Player")) handlers.push_back(h);
    if (handlers.empty()) return;
    const levelplay::PlayerHandler& h = *handlers.front();
    score = h.score;
    distance = h.distance;
    nearMisses = h.nearMisses;
    maxCombo = h.maxCombo;
    overspeedTotal = h.highSpeedTotal;
    oppositeDirectionTotal = h.oppositeDirectionTotal;
    timeLeft = h.timeLeft;
}

std::string RunSummary::toJson() const {
    nlohmann::ordered_json j = {
        {"level", level},
        {"seed", seed},
        {"gameSeconds", gameSeconds},
        {"frames", frames},
        {"result", result},
        {"reason", reason},
        {"score", score},
        {"distance", distance},
        {"nearMisses", nearMisses},
        {"maxCombo", maxCombo},
        {"overspeedTotal", overspeedTotal},
        {"oppositeDirectionTotal", oppositeDirectionTotal},
        {"timeLeft", timeLeft},
        {"Currency", currency},
    };
    if (frameTiming) {
        j["frameTimeMs"] = {{"p50", frameTiming->p50Ms}, {"p95", frameTiming->p95Ms}, {"p99", frameTiming->p99Ms}};
        j["drawCalls"] = frameTiming->drawCalls;
        j["triangles"] = frameTiming->triangles;
    }
    return j.dump(2);
}

std::string RunSummary::write(const std::string& path) const {
    std::string failure = engine::writeWholeFile(path, toJson() + '\n');
    if (!failure.empty()) engine::logLine("The run summary could not be written to ", path, ": ", failure);
    return failure;
}

}  // namespace app
