// The game's video ad layer: the platform's network answers (until it is started nothing is
// ready and a show fails on a later frame); a connected network answers both calls instead;
// a fresh engine starts unplugged.

#include <gtest/gtest.h>

#include <vector>

#include "ads/ScriptedVideoNetwork.h"
#include "ads/VideoAdNetwork.h"
#include "platform/ads.h"
#include "platform/engine.h"

namespace ads {
using namespace engine;
using Result = VideoAdNetwork::ShowResult;

TEST(VideoAdNetwork, ThePlatformsNetworkAnswersOnceStarted) {
    Engine engine;
    ASSERT_EQ(VideoAdNetwork::connected(), nullptr);
    EXPECT_FALSE(VideoAdNetwork::isVideoReady("rewardedVideo")) << "nothing before the network is started";
    std::vector<Result> results;
    VideoAdNetwork::showVideo("rewardedVideo", [&](Result r) { results.push_back(r); });
    VideoAdNetwork::showVideo("rewardedVideo", nullptr);  // a show nobody waits for is fine too
    EXPECT_TRUE(results.empty());
    engine.runFrame();
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});

    VideoAds::initialize("1234567", false);
    for (int i = 0; i < 600 && !VideoAdNetwork::isVideoReady("rewardedVideo"); ++i) engine.runFrame();
    ASSERT_TRUE(VideoAdNetwork::isVideoReady("rewardedVideo"));
    results.clear();
    VideoAdNetwork::showVideo("rewardedVideo", [&](Result r) { results.push_back(r); });
    EXPECT_EQ(AdNetworks::fullScreenAd(), ShownAd::Video);
    for (int i = 0; i < 60 * 16; ++i) engine.runFrame();
    ASSERT_TRUE(AdNetworks::closeFullScreenAd());
    engine.runFrames(2);
    EXPECT_EQ(results, std::vector<Result>{Result::Finished});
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
