// The "gameServices" section of project.json: whether the stand-in client signs the player
// in, how long it takes to answer, and the account's leaderboard and achievement ids.

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/services/GameServicesSystem.h"

namespace engine {

// Each field goes into `s` as soon as it passes its check, and reading stops at the first fault,
// so after an error `s` may hold a mix of new and old values. Fields the section leaves out keep
// what `s` came in with.
std::string parseGameServicesSettings(const nlohmann::json& section, GameServicesSettings& s) {
    using nlohmann::json;
    // An empty field name points at the section itself: a bare 5 there gives "field
    // 'gameServices': expected an object, got 5".
    auto fault = [](const std::string& field, const std::string& what, const json& got) {
        return "field 'gameServices" + (field.empty() ? "" : "." + field) + "': " + what + ", got " + got.dump();
    };
    if (!section.is_object()) return fault("", "expected an object", section);
    for (auto& [name, value] : section.items()) {
        if (name == "signInSucceeds") {
            if (!value.is_boolean()) return fault(name, "expected true or false", value);
            s.signInSucceeds = value.get<bool>();
        } else if (name == "latency") {
            // The type test must come first, because get<double>() throws on a string or a list.
            if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 60)
                return fault(name, "expected a number from 0 to 60", value);
            s.latency = value.get<double>();
        } else if (name == "stepsToUnlock") {
            // The range is checked in 64 bits before the value is narrowed to int32_t; 5.0 is
            // refused because it is held as a floating-point number.
            if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 1000000)
                return fault(name, "expected a whole number from 1 to 1000000", value);
            s.stepsToUnlock = value.get<int32_t>();
        } else if (name == "leaderboardId") {
            if (!value.is_string() || value.get<std::string>().empty()) return fault(name, "expected an id", value);
            s.leaderboardId = value.get<std::string>();
        } else if (name == "achievementIds") {
            // all_of holds for an empty list, so [] passes and leaves no achievement known.
            const bool ids = value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) {
                                 return v.is_string() && !v.get<std::string>().empty();
                             });
            if (!ids) return fault(name, "expected a list of ids", value);
            s.achievementIds = value.get<std::vector<std::string>>();
        } else {
            return fault(name, "unknown field", value);
        }
    }
    return {};
}

}  // namespace engine
