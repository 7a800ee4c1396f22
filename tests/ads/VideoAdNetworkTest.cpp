// The game's video ad layer: with no network connected nothing is ready and a show ends at
// once as failed; a connected network answers both calls; a fresh engine starts unplugged.

#include <gtest/gtest.h>

#include <vector>

#include "ads/ScriptedVideoNetwork.h"
#include "ads/VideoAdNetwork.h"
#include "platform/engine.h"

namespace ads {
using namespace engine;
using Result = VideoAdNetwork::ShowResult;

TEST(VideoAdNetwork, WithoutANetworkNothingIsReadyAndAShowFailsAtOnce) {
    Engine engine;
    ASSERT_EQ(VideoAdNetwork::connected(), nullptr);
    LogCapture log;
    EXPECT_FALSE(VideoAdNetwork::isVideoReady("rewardedVideo"));
    std::vector<Result> results;
    VideoAdNetwork::showVideo("rewardedVideo", [&](Result r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    EXPECT_TRUE(log.contains("\"rewardedVideo\" cannot be shown")) << "calls without a network are logged";
    VideoAdNetwork::showVideo("rewardedVideo", nullptr);  // a show nobody waits for is fine too
}

TEST(VideoAdNetwork, AConnectedNetworkAnswersAndAFreshEngineStartsWithoutIt) {
    ScriptedVideoNetwork network;
    {
        Engine engine;
        EXPECT_EQ(VideoAdNetwork::connected(), nullptr) << "a fresh engine starts unplugged";
        VideoAdNetwork::connect(&network);
        network.ready = true;
        EXPECT_TRUE(VideoAdNetwork::isVideoReady("rewardedVideo"));
        std::vector<Result> results;
        VideoAdNetwork::showVideo("rewardedVideo", [&](Result r) { results.push_back(r); });
        EXPECT_EQ(network.shown, std::vector<std::string>{"rewardedVideo"});
        EXPECT_TRUE(results.empty()) << "the result comes when the video ends";
        network.end(Result::Skipped);
        EXPECT_EQ(results, std::vector<Result>{Result::Skipped});
    }
    Engine next;
    EXPECT_EQ(VideoAdNetwork::connected(), nullptr);
}

}  // namespace ads
