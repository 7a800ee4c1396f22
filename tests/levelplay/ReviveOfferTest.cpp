// The revive offer's answers on the small level-play fixture: a real crash opens the offer,
// then the watch, decline and resume buttons' operations run against a scripted video
// network (or none at all, as on this build).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelplay/ReviveOffer.h"
#include "ads/ScriptedVideoNetwork.h"
#include "levelplay/LevelplayFixture.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace levelplay {
using namespace engine;
using Result = ads::VideoAdNetwork::ShowResult;

namespace {

constexpr double kFast = 100;  // km/h
const Vec3 kCrashPoint{1.8, 0.6, 300};

class Revive : public LevelplayTest {
protected:
    ads::ScriptedVideoNetwork network;

    /// The offer as the levels lay it out: child 0 the offer, child 1 the resume prompt,
    /// both hidden, answered by the component on the panel.
    SceneObject& revivePanel() {
        SceneObject& panel = createObject("RewardedVideoPanel");
        createObject("Offer", &panel).setActive(false);
        createObject("ResumePrompt", &panel).setActive(false);
        panel.addComponent<ReviveOffer>();
        return panel;
    }
    static ReviveOffer& revive() { return *find("RewardedVideoPanel")->getComponent<ReviveOffer>(); }
    static SceneObject& offer() { return *find("RewardedVideoPanel")->child(0); }
    static SceneObject& prompt() { return *find("RewardedVideoPanel")->child(1); }

    /// The cracked-screen image, off until a run ends in a crash.
    Image& crackedScreen() {
        SceneObject& glass = createObject("CrackedGlass", &createObject("BreakableScreen"));
        glass.setTag("Breakablescreen");
        glass.addComponent<RectTransform>();
        auto* image = glass.addComponent<Image>();
        image->setEnabled(false);
        return *image;
    }

    /// Body parts of the player's car that blink when it is revived.
    std::vector<MeshRenderer*> bodyParts() {
        std::vector<MeshRenderer*> parts;
        for (const char* name : {"Body", "Bonnet"}) {
            SceneObject& part = createObject(name, &player().object());
            part.setTag("PlayerMeshes");
            part.addComponent<MeshFilter>()->mesh = Mesh::load("builtin:cube");
            parts.push_back(part.addComponent<MeshRenderer>());
        }
        return parts;
    }

    /// Starts a run on a revive level with the panel placed, held at the crash point, and
    /// drives a traffic car into the car's side hard enough for the crash rule to open the
    /// offer. Returns the traffic car.
    SceneObject& crash(int level = 1) {
        startRun(level);
        revivePanel();
        frames(1);  // the panel's start-up
        holdCar(kFast, kCrashPoint);
        const int layer = layerFromName("Traffic");
        SceneObject& traffic = createObject("TrafficCar2(Clone)");
        traffic.setLayer(layer);
        traffic.transform().setPosition({kCrashPoint.x + 2, kCrashPoint.y, kCrashPoint.z});
        traffic.addComponent<PhysicsBody>()->isKinematic = true;
        traffic.addComponent<BoxCollider>()->size = {2, 1.5, 4.5};
        ContactPoint points[2];
        for (ContactPoint& p : points) {
            p.point = kCrashPoint;
            p.normal = {-1, 0, 0};
        }
        Contact contact;
        contact.collider = traffic.getComponent<Collider>();
        contact.body = traffic.getComponent<PhysicsBody>();
        contact.object = &traffic;
        contact.relativeVelocity = {12, 0, 0};
        contact.points = points;
        contact.pointCount = 2;
        player().onContactEnter(contact);
        EXPECT_TRUE(offer().activeSelf()) << "the crash opens the offer";
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(AudioListener::pause());
        return traffic;
    }
};

}  // namespace

TEST_F(Revive, EveryLevelStartClearsTheVideoFlagAndHidesBothPages) {
    struct Case {
        const char* what;
        bool saved;
        int value;
    };
    // The missing key comes first, while the saved game is still fresh.
    const Case cases[] = {{"never saved", false, 0}, {"left set by a video of an earlier run", true, 1},
                          {"saved clear", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.saved) Prefs::setInt("RewardedVideoPlay", c.value);
        ASSERT_EQ(Prefs::hasKey("RewardedVideoPlay"), c.saved);
        loadLevel(1);
        SceneObject& panel = revivePanel();
        panel.child(0)->setActive(true);
        panel.child(1)->setActive(true);
        frames(1);
        EXPECT_TRUE(Prefs::hasKey("RewardedVideoPlay"));
        EXPECT_EQ(Prefs::getInt("RewardedVideoPlay", -1), 0);
        EXPECT_FALSE(panel.child(0)->activeSelf());
        EXPECT_FALSE(panel.child(1)->activeSelf());
    }
}

TEST_F(Revive, DecliningOrHavingNoVideoEndsTheRunLostWithTheCrackedScreen) {
    struct Case {
        const char* what;
        bool connected;  // a network is plugged in, but its placement has nothing loaded
        bool watch;      // the watch button rather than the decline button
        int soundz;
    };
    const Case cases[] = {{"decline, sound on", true, false, 0},
                          {"decline, muted", true, false, 1},
                          {"watch without any network", false, true, 0},
                          {"watch with nothing loaded, muted", true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ads::VideoAdNetwork::connect(nullptr);
        Prefs::setInt("soundz", c.soundz);
        SceneObject& traffic = crash();
        if (c.connected) ads::VideoAdNetwork::connect(&network);
        network.shown.clear();
        Image& glass = crackedScreen();
        PlayerHandler::reasonOfGameOver = "";
        EventRecorder events;

        if (c.watch) revive().watchVideo();
        else revive().decline();

        EXPECT_EQ(events.died, 1);
        EXPECT_TRUE(player().gameOver);
        EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Your Car is Crashed");
        EXPECT_EQ(find("KX_MissionComp Canvas"), nullptr);
        EXPECT_NE(find("KX_Gameover Canvas"), nullptr) << "the game-over panel shows the loss";
        EXPECT_TRUE(glass.enabled()) << "the cracked screen";
        EXPECT_FALSE(offer().activeSelf());
        EXPECT_FALSE(prompt().activeSelf());
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(AudioListener::pause(), c.soundz == 1);
        EXPECT_TRUE(network.shown.empty()) << "no video was shown";
        EXPECT_EQ(Prefs::getInt("RewardedVideoPlay"), 0);
        EXPECT_FALSE(traffic.activeSelf()) << "the car that was hit stays off the road";
        if (c.watch && c.connected) {
            EXPECT_EQ(network.readyAsked, std::vector<std::string>{"rewardedVideo"});
        }
        network.readyAsked.clear();

        // The run has its result; pressing decline again ends nothing a second time.
        revive().decline();
        EXPECT_EQ(events.died, 1);
    }
}

TEST_F(Revive, DecliningAfterTheRunWasAlreadyDecidedOnlyClosesTheOffer) {
    crash();
    Image& glass = crackedScreen();
    // The run was won just before the crash: the game-over canvas is gone.
    find("KX_Gameover Canvas")->setActive(false);
    PlayerHandler::reasonOfGameOver = "Congratulation! You Win the Race";
    EventRecorder events;
    Prefs::setInt("soundz", 0);
    revive().decline();
    EXPECT_EQ(events.died, 0);
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Congratulation! You Win the Race");
    EXPECT_NE(find("KX_MissionComp Canvas"), nullptr) << "the won run's panel stays";
    EXPECT_FALSE(glass.enabled());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(offer().activeSelf()) << "the offer no longer covers the run's result";
    EXPECT_FALSE(prompt().activeSelf());
}

TEST_F(Revive, AWatchedVideoRevivesTheCarBehindTheCrashWithABlink) {
    struct Case {
        Result result;
        const char* line;
        int soundz;
    };
    // However the video ends, the prompt is already there and the car drives on.
    const Case cases[] = {{Result::Finished, "TQRW The ad Rewarded was successfully shown.", 0},
                          {Result::Skipped, "TQRW The ad Rewarded was skipped before reaching the end.", 1},
                          {Result::Failed, "TQRW The ad  failed to be shown.", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Prefs::setInt("soundz", c.soundz);
        network.ready = true;
        network.shown.clear();
        crash();
        std::vector<MeshRenderer*> parts = bodyParts();
        EventRecorder events;
        LogCapture log;

        revive().watchVideo();
        EXPECT_EQ(network.shown, std::vector<std::string>{"rewardedVideo"});
        EXPECT_TRUE(network.playing());
        EXPECT_FALSE(offer().activeSelf());
        EXPECT_TRUE(prompt().activeSelf()) << "the prompt comes while the video plays";
        EXPECT_EQ(Prefs::getInt("RewardedVideoPlay"), 0) << "the flag lasts only through the press";
        EXPECT_EQ(Time::timeScale(), 0) << "still frozen behind the prompt";
        frames(5);
        EXPECT_EQ(player().transform().position().z, kCrashPoint.z);

        network.end(c.result);
        EXPECT_TRUE(log.contains(c.line));

        // The car lies on its side where it crashed.
        player().transform().setPositionAndRotation(kCrashPoint, Quat::euler(0, 0, 90));
        revive().resume();
        const Vec3 p = player().transform().position();
        EXPECT_NEAR(p.x, kCrashPoint.x, 1e-9);
        EXPECT_NEAR(p.y, kCrashPoint.y + 0.5, 1e-9);
        EXPECT_NEAR(p.z, kCrashPoint.z - 20, 1e-9) << "20 m back along the highway";
        EXPECT_NEAR(dot(player().transform().up(), Vec3::up()), 1, 1e-9) << "upright";
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(AudioListener::pause(), c.soundz == 1);
        EXPECT_FALSE(offer().activeSelf());
        EXPECT_FALSE(prompt().activeSelf());

        // The body parts frame by frame (0.02 s each), as runs of on and off.
        std::vector<std::pair<bool, int>> runs;
        for (int frame = 0; frame < 60; ++frame) {
            frames(1);
            const bool on = parts[0]->enabled();
            EXPECT_EQ(parts[1]->enabled(), on);
            if (runs.empty() || runs.back().first != on) runs.push_back({on, 0});
            runs.back().second += 1;
        }
        // On, then off and on again four times, 0.1 s each (a wait ends on the first frame at
        // or after its time), and on for good from 0.8 s.
        ASSERT_EQ(runs.size(), 9u) << "the body parts disappear four times";
        int elapsed = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, i % 2 == 0) << "run " << i;
            if (i + 1 < runs.size()) {
                EXPECT_GE(runs[i].second, 5) << "run " << i;
                EXPECT_LE(runs[i].second, 6) << "run " << i;
                elapsed += runs[i].second;
            }
        }
        EXPECT_GE(elapsed, 40);
        EXPECT_LE(elapsed, 48);
        EXPECT_EQ(events.died, 0);
        EXPECT_FALSE(player().gameOver);
    }
}

TEST_F(Revive, TheRevivedCarIsThePlayersEvenWhenAnOpponentCameFirst) {
    network.ready = true;
    loadLevel(7);
    // An opponent of the race, made before the player's car is spawned.
    SceneObject& grid = createObject("Grid");
    grid.setActive(false);
    SceneObject* rival = instantiate(TemplateRef{"templates/Playercar1"}, Vec3(-30, 0.6, 400), Quat::identity(), &grid);
    ASSERT_NE(rival, nullptr);
    rival->setTag("RaceCar");
    grid.setActive(true);
    rival->getComponent<PhysicsBody>()->isKinematic = true;
    for (int i = 0; i < 300 && !flow().run().gameStarted; ++i) frames(1);
    ASSERT_TRUE(flow().run().gameStarted);
    ASSERT_NE(&player().object(), rival);

    revivePanel();
    frames(1);
    holdCar(kFast, kCrashPoint);
    rival->transform().setPosition({-30, 0.6, 400});
    offer().setActive(true);
    Time::setTimeScale(0);
    revive().watchVideo();
    revive().resume();
    EXPECT_NEAR(player().transform().position().z, kCrashPoint.z - 20, 1e-9);
    EXPECT_NEAR(rival->transform().position().z, 400, 1e-9) << "the opponent stays where it drives";
}

}  // namespace levelplay
