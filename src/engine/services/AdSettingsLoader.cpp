// The "ads" section of project.json: whether the stand-in networks run, how each behaves,
// and the ad accounts' ids. A faulty section fails as a whole, like the rest of the file.

#include <algorithm>

#include "engine/core/EngineState.h"
#include "engine/services/AdSystem.h"

namespace engine {
namespace {

using nlohmann::json;

// Reads fields into settings that already hold their defaults: an absent key leaves its value
// alone, and a faulty one is noted while reading goes on. After an error the settings may
// therefore be half filled, and the caller must not use them.
struct Reader {
    std::string error;

    // Keeps the first fault only. A fillRate of 2 for the primary network gives "field
    // 'ads.primary.fillRate': expected a number from 0.0 to 1.0, got 2".
    bool fail(const std::string& where, const std::string& what, const json& got) {
        if (error.empty()) error = "field 'ads." + where + "': " + what + ", got " + got.dump();
        return false;
    }
    // Both bounds are allowed values. The where argument is the path in front of the key, either
    // empty or ending in a dot.
    void number(const json& o, const std::string& where, const char* key, double& out, double lo, double hi) {
        auto it = o.find(key);
        if (it == o.end()) return;
        // The type test has to come first, since get<double>() throws on a string or an object.
        if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
            fail(where + key, "expected a number from " + json(lo).dump() + " to " + json(hi).dump(), *it);
            return;
        }
        out = it->get<double>();
    }
    void flag(const json& o, const std::string& where, const char* key, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_boolean()) {
            fail(where + key, "expected true or false", *it);
            return;
        }
        out = it->get<bool>();
    }
    void behaviour(const json& ads, const char* key, AdNetworkBehaviour& b) {
        auto it = ads.find(key);
        if (it == ads.end()) return;
        if (!it->is_object()) {
            fail(key, "expected an object", *it);
            return;
        }
        const std::string where = std::string(key) + ".";
        static constexpr const char* kKnown[] = {"fillRate", "minLatency", "maxLatency", "expiry", "showFailRate", "available"};
        // An unknown key is an error, so a misspelt name is reported instead of quietly leaving
        // the default in force.
        for (auto& [name, value] : it->items())
            if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
                fail(where + name, "unknown field", value);
        number(*it, where, "fillRate", b.fillRate, 0, 1);
        number(*it, where, "minLatency", b.minLatency, 0, 600);
        number(*it, where, "maxLatency", b.maxLatency, 0, 600);
        number(*it, where, "expiry", b.expiry, 0, 1e9);
        number(*it, where, "showFailRate", b.showFailRate, 0, 1);
        flag(*it, where, "available", b.available);
        if (b.maxLatency < b.minLatency) fail(where + "maxLatency", "expected at least minLatency", (*it)["maxLatency"]);
    }
};

}  // namespace

// Returns the first fault, or an empty string when the section is good. Values go straight into s,
// so keys the section leaves out keep what s held before.
std::string parseAdSettings(const json& ads, AdSettings& s) {
    Reader r;
    if (!ads.is_object()) {
        r.fail("", "expected an object", ads);
        return "field 'ads': expected an object, got " + ads.dump();
    }
    static constexpr const char* kKnown[] = {"enabled", "primary", "video", "secondary", "interstitialCloseDelay",
                                             "videoLength", "videoSkippableAfter", "videoRetryDelay",
                                             "videoPlacements", "ids"};
    for (auto& [name, value] : ads.items())
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) r.fail(name, "unknown field", value);
    r.flag(ads, "", "enabled", s.enabled);
    r.behaviour(ads, "primary", s.primary);
    r.behaviour(ads, "video", s.video);
    r.behaviour(ads, "secondary", s.secondary);
    r.number(ads, "", "interstitialCloseDelay", s.interstitialCloseDelay, 0, 60);
    r.number(ads, "", "videoLength", s.videoLength, 0, 600);
    r.number(ads, "", "videoSkippableAfter", s.videoSkippableAfter, 0, 600);
    r.number(ads, "", "videoRetryDelay", s.videoRetryDelay, 0, 600);
    // Every entry is checked before the conversion, which would throw on one that is not a string.
    // An empty list is accepted and leaves the video network without placements.
    if (auto p = ads.find("videoPlacements"); p != ads.end()) {
        if (p->is_array() && std::all_of(p->begin(), p->end(), [](const json& v) { return v.is_string(); }))
            s.videoPlacements = p->get<std::vector<std::string>>();
        else
            r.fail("videoPlacements", "expected a list of placement names", *p);
    }
    if (auto ids = ads.find("ids"); ids != ads.end()) {
        if (!ids->is_object()) {
            r.fail("ids", "expected an object of names and ids", *ids);
        } else {
            // Ids are free-form names, so none counts as unknown; only their values are checked.
            // They are added to those already in s, replacing any of the same name.
            for (auto& [name, value] : ids->items()) {
                if (value.is_string())
                    s.ids[name] = value.get<std::string>();
                else
                    r.fail("ids." + name, "expected a string", value);
            }
        }
    }
    return r.error;
}

// Without an engine state or an "ads" section the defaults apply. A faulty section instead yields
// settings with the networks off.
AdSettings loadAdSettings() {
    AdSettings s;
    if (!hasState()) return s;
    EngineState& state = engine::state();
    auto it = state.project.find("ads");
    if (it == state.project.end()) return s;
    const std::string error = parseAdSettings(*it, s);
    if (error.empty()) return s;
    // Like any other fault of the file: every scene load then fails with this message,
    // and meanwhile no network runs on half its settings.
    if (state.projectError.empty())
        state.projectError = state.config.contentDir + "/project.json: " + error;
    logLine(state.projectError);
    // Starts from fresh defaults because s may already hold part of the faulty section.
    AdSettings off;
    off.enabled = false;
    return off;
}

}  // namespace engine
