#pragma once
// A video ad network for tests: the test says whether its placements are ready, sees what
// was shown, and ends the running video with the result it chooses. Plugged in while it
// lives.

#include <string>
#include <vector>

#include "ads/VideoAdNetwork.h"

namespace ads {

class ScriptedVideoNetwork : public VideoAdNetwork {
public:
    bool ready = false;
    std::vector<std::string> readyAsked;
    std::vector<std::string> shown;

    ScriptedVideoNetwork() { connect(this); }
    ~ScriptedVideoNetwork() override {
        if (connected() == this) connect(nullptr);
    }
    ScriptedVideoNetwork(const ScriptedVideoNetwork&) = delete;
    ScriptedVideoNetwork& operator=(const ScriptedVideoNetwork&) = delete;

    bool isReady(std::string_view placement) override {
        readyAsked.emplace_back(placement);
        return ready;
    }
    void show(std::string_view placement, ResultCallback onResult) override {
        shown.emplace_back(placement);
        pending_ = std::move(onResult);
    }
    /// A video is playing and has not reported its end yet.
    bool playing() const { return static_cast<bool>(pending_); }
    /// Ends the playing video with `result`.
    void end(ShowResult result) {
        ResultCallback done = std::move(pending_);
        pending_ = nullptr;
        if (done) done(result);
    }

private:
    ResultCallback pending_;
};


}  // namespace ads
