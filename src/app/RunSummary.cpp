/*
 * Gathers the figures of a level run from the engine, the saved game and the player's component,
 * and turns them into JSON text and back. collect() fills the struct from live state, so it has to
 * run while the scene's components still exist. write() goes through toJson(), and fromJson()
 * reads the same keys, so a key renamed or added in one has to change in the other.
 */
#include "app/RunSummary.h"

#include <nlohmann/json.hpp>

#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/prefs.h"

namespace app {
// Leaves level, seed, result, reason and frameTiming as they are; the caller sets those.
void RunSummary::collect() {
    gameSeconds = engine::Time::timeSinceLevelLoad();
    frames = engine::Time::frameCount();
    currency = engine::Prefs::getInt("Currency");
    std::vector<levelplay::PlayerHandler*> handlers;
    for (engine::Component* c : engine::allComponents())
        if (auto* h = dynamic_cast<levelplay::PlayerHandler*>(c); h && h->object().compareTag("Player")) handlers.push_back(h);
    // Without a player the run figures keep the values they had, while time, frames and balance
    // are already filled in.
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
    // The ordered variant keeps the keys in the order listed here; plain nlohmann::json would sort
    // them by name.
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
    // An untimed run leaves these keys out altogether, and fromJson() takes a missing
    // "frameTimeMs" to mean no timing.
    if (frameTiming) {
        j["frameTimeMs"] = {{"p50", frameTiming->p50Ms}, {"p95", frameTiming->p95Ms}, {"p99", frameTiming->p99Ms}};
        j["drawCalls"] = frameTiming->drawCalls;
        j["triangles"] = frameTiming->triangles;
    }
    return j.dump(2);
}

std::optional<RunSummary> RunSummary::fromJson(const std::string& text, std::string& error) {
    // With exceptions turned off here, malformed text gives a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    RunSummary s;
    // at() throws on a missing key and get() on a value of the wrong type. Either one drops the
    // half-filled summary, while unknown keys are ignored.
    try {
        s.level = j.at("level").get<int>();
        s.seed = j.at("seed").get<uint64_t>();
        s.gameSeconds = j.at("gameSeconds").get<double>();
        s.frames = j.at("frames").get<int64_t>();
        s.result = j.at("result").get<std::string>();
        s.reason = j.at("reason").get<std::string>();
        s.score = j.at("score").get<double>();
        s.distance = j.at("distance").get<double>();
        s.nearMisses = j.at("nearMisses").get<int>();
        s.maxCombo = j.at("maxCombo").get<int>();
        s.overspeedTotal = j.at("overspeedTotal").get<double>();
        s.oppositeDirectionTotal = j.at("oppositeDirectionTotal").get<double>();
        s.timeLeft = j.at("timeLeft").get<double>();
        s.currency = j.at("Currency").get<int>();
        // Once "frameTimeMs" is there, all three percentiles are required, but absent draw calls
        // or triangles read as 0.
        if (j.contains("frameTimeMs")) {
            const nlohmann::json& t = j.at("frameTimeMs");
            s.frameTiming = FrameTiming{t.at("p50").get<double>(), t.at("p95").get<double>(), t.at("p99").get<double>(),
                                        j.value("drawCalls", 0.0), j.value("triangles", 0.0)};
        }
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    return s;
}

std::string RunSummary::write(const std::string& path) const {
    std::string failure = engine::writeWholeFile(path, toJson() + '\n');
    if (!failure.empty()) engine::logLine("The run summary could not be written to ", path, ": ", failure);
    return failure;
}

}  // namespace app
