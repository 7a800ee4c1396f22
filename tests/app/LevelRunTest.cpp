// Whole level runs on the real content, headless, as the command line makes them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ScriptedVideoNetwork.h"
#include "autopilot/Autopilot.h"
#include "app/LevelRun.h"
#include "app/RunSummary.h"
#include "kit/PlayerCarCatalogue.h"
#include "kit/RunState.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/log.h"
#include "app/ComponentRegistry.h"
#include "support/LevelCrash.h"
#include "support/TempPrefs.h"
#include "vehicle/CarController.h"
#include "vehicle/DrivingControls.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/ControlButton.h"

namespace app {
namespace {

// Whole level runs are played inside the test process and judged by their RunSummary or by the
// live scene. Some tests hand the run to runLevel, while others load scene 1 and step the engine
// themselves so that they can look at objects midway. Every run gets its own temporary preferences
// and its own silent engine, while static game state outlives them and is reset where a test
// depends on it. Sixty frames make one second of game time, but frames go on when the time scale
// is 0 and game time does not. Two small components disturb a run from within and are added when
// its scene has loaded.
RunSummary run(int level, bool autopilot, double seconds, uint64_t seed = 1) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    // The same seed goes into the engine's configuration and into the run's options below, so the
    // two cannot disagree.
    config.seed = seed;
    config.sound = false;
    engine::Engine engine(config);
    LevelRunOptions options;
    options.level = level;
    options.autopilot = autopilot;
    options.seconds = seconds;
    options.seed = seed;
    RunSummary summary;
    // An ASSERT cannot stand here, since it returns without a value and this function returns a
    // summary.
    EXPECT_EQ(runLevel(engine, options, summary), 0);
    return summary;
}

/// Opens the revive offer six seconds into the run and stops game time, as a crash into
/// traffic does in a revive level.
class OfferOpener : public engine::Component {
public:
    // Counted in frames, not in game time: 360 frames are six seconds.
    int framesLeft = 6 * 60;
    void onFrame() override {
        // The count passes 0 once, on the 360th call. Later calls find it negative and return
        // here, so the offer is not opened again after it has been answered.
        if (--framesLeft != 0) return;
        engine::SceneObject* panel = engine::find("RewardedVideoPanel");
        ASSERT_TRUE(panel && panel->childCount() > 0) << "the level shows the revive offer";
        // Child 0 of the panel is the offer itself, and child 1 is the prompt to resume after a
        // video.
        panel->child(0)->setActive(true);
        engine::Time::setTimeScale(0);
    }
};

/// Asks the game to quit six seconds into the run, which nothing in a headless run should.
class EarlyQuit : public engine::Component {
public:
    int framesLeft = 6 * 60;
    void onFrame() override {
        if (--framesLeft == 0) engine::Engine::get().quit();
    }
};

}  // namespace

TEST(LevelRun, AHeadlessRunQuitBeforeItsEndSaysSoAndFails) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    // runLevel loads the scene itself, so the component cannot be placed beforehand; it is added
    // once the load is announced.
    const auto quitter =
        engine::Scenes::loaded().subscribe([](int) { engine::createObject("EarlyQuit").addComponent<EarlyQuit>(); });
    LevelRunOptions options;
    options.level = 12;
    options.autopilot = true;
    options.seconds = 120;
    RunSummary summary;
    EXPECT_EQ(runLevel(engine, options, summary), 1);
    // Taken off again so that a later scene load does not get a quitter too.
    engine::Scenes::loaded().unsubscribe(quitter);
    EXPECT_EQ(summary.result, "stopped");
    // rfind from position 0 is a test for a prefix. The time that follows in the message is left
    // out of the comparison.
    EXPECT_EQ(summary.reason.rfind("quit: the game was asked to quit at ", 0), 0u) << summary.reason;
    EXPECT_NEAR(summary.gameSeconds, 6, 0.1);
}

TEST(LevelRun, ALevelWhosePlayerCarCannotBeMadeStopsSayingWhyAndFails) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    // The static pointer set below refers to this local object, so it must be cleared before the
    // test returns.
    kit::PlayerCarCatalogue catalogue;
    catalogue.cars.resize(1);
    catalogue.cars[0].playerCar.path = "templates/NoSuchCar";
    kit::PlayerCarCatalogue::loaded = &catalogue;
    // This is static too, and a reason left by an earlier run would otherwise still stand when
    // this one starts.
    kit::RunState::cannotGoOn = "";
    LevelRunOptions options;
    options.level = 12;
    options.seconds = 60;
    RunSummary summary;
    EXPECT_EQ(runLevel(engine, options, summary), 1);
    kit::PlayerCarCatalogue::loaded = nullptr;
    EXPECT_EQ(summary.result, "stopped");
    EXPECT_NE(summary.reason.find("templates/NoSuchCar could not be made"), std::string::npos) << summary.reason;
    EXPECT_LT(summary.gameSeconds, 1) << "it stops at once instead of playing on";
}

TEST(LevelRun, ARunFrozenBehindTheReviveOfferSaysSoAndFails) {
    struct Case {
        bool autopilot;  // it answers the offer; without it nobody does
        const char* result;
        const char* reason;
        int exitCode;
    };
    // Being lost is a regular end and gives exit code 0, while a frozen run gives 1. The limit is
    // in frames because game time stands still behind the offer: 3600 frames are a minute of
    // waiting.
    const Case cases[] = {
        {false, "stopped", "frozen: the revive offer stayed open for 3600 frames", 1},
        {true, "lost", "Your Car is Crashed", 0},  // no video loads: watching ends the run
    };
    for (const Case& c : cases) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        // The current settings are copied and handed back with one value changed, which leaves the
        // rest of them as they were.
        engine::AdSettings noVideo = engine::AdNetworks::settings();
        noVideo.video.available = false;
        engine::AdNetworks::configure(noVideo);
        const auto opener = engine::Scenes::loaded().subscribe(
            [](int) { engine::createObject("OfferOpener").addComponent<OfferOpener>(); });
        LevelRunOptions options;
        options.level = 12;
        options.autopilot = c.autopilot;
        options.seconds = 120;
        RunSummary summary;
        EXPECT_EQ(runLevel(engine, options, summary), c.exitCode) << "autopilot " << c.autopilot;
        engine::Scenes::loaded().unsubscribe(opener);
        EXPECT_EQ(summary.result, c.result) << "autopilot " << c.autopilot;
        EXPECT_EQ(summary.reason, c.reason) << "autopilot " << c.autopilot;
        // The up to 3600 frames spent behind the offer add nothing to the six seconds driven
        // before it.
        EXPECT_NEAR(summary.gameSeconds, 6, 0.1) << "game time stood still from the offer on";
        const std::string json = summary.toJson();
        // The search includes the single space after the colon, so it depends on the layout toJson
        // writes as well as on the value.
        EXPECT_NE(json.find("\"result\": \"" + std::string(c.result) + "\""), std::string::npos) << json;
    }
}

TEST(LevelRun, TheAutopilotAnswersTheReviveOfferAsAPlayerWould) {
    struct Case {
        const char* what;
        bool answers, videoReady;
        bool lost;          // "Your Car is Crashed"
        bool offerShown;    // still, a second after the crash
        size_t videosShown;
    };
    const Case cases[] = {
        {"no video ready", true, false, true, false, 0},
        {"a video ready", true, true, false, false, 1},  // watched, then resumed
        {"answering turned off", false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        // Declared after the engine, so it is destroyed before it.
        ads::ScriptedVideoNetwork network;
        network.ready = c.videoReady;
        ASSERT_TRUE(engine.loadScene(1));
        engine::createObject("Autopilot").addComponent<autopilot::Autopilot>()->answersOffers = c.answers;
        // Waits at most 600 frames, ten seconds, for the start hold to end, and leaves the loop as
        // soon as the game has started.
        for (int i = 0; i < 600 && !levelplay::LevelFlow::instance()->run().gameStarted; ++i) engine.runFrame();
        ASSERT_NE(testsupport::crashIntoTrafficAhead(engine), nullptr) << c.what;
        const double crashedAt = engine::Time::timeSinceLevelLoad();
        for (int frame = 0; frame < 60; ++frame) engine.runFrame();
        engine::SceneObject* panel = engine::find("RewardedVideoPanel");
        ASSERT_NE(panel, nullptr);
        // The offer is gone when it was answered, with or without a video, and still open when
        // answering is turned off.
        EXPECT_EQ(panel->child(0)->activeSelf(), c.offerShown) << c.what;
        EXPECT_FALSE(panel->child(1)->activeSelf()) << c.what << ": the resume prompt is answered too";
        EXPECT_EQ(network.shown.size(), c.videosShown) << c.what;
        EXPECT_EQ(levelplay::PlayerHandler::reasonOfGameOver.get() == "Your Car is Crashed", c.lost) << c.what;
        // An open offer keeps the time scale at 0, so the clock still shows the moment of the
        // crash. In the other two cases it has moved on, even in the run that was lost.
        EXPECT_EQ(engine::Time::timeSinceLevelLoad() > crashedAt, !c.offerShown) << c.what << ": game time goes on";
    }
}

TEST(LevelRun, TheAutopilotWatchesTheVideoToItsEndAndDrivesOn) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    ASSERT_TRUE(engine.loadScene(1));
    engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
    for (int i = 0; i < 600 && !levelplay::LevelFlow::instance()->run().gameStarted; ++i) engine.runFrame();
    // Without a video ready, the offer would end in a lost run and the checks below would test
    // nothing about watching.
    ASSERT_TRUE(engine::VideoAds::isReady("rewardedVideo"));
    // The capture starts before the crash so that it holds what is logged while the video is
    // shown.
    engine::LogCapture log;
    ASSERT_NE(testsupport::crashIntoTrafficAhead(engine), nullptr);
    const double crashedAt = engine::Time::timeSinceLevelLoad();
    engine.runFrames(60 * 10);
    EXPECT_EQ(engine::AdNetworks::fullScreenAd(), engine::ShownAd::Video) << "still watching after 10 s";
    // Exact equality is right here: at time scale 0 nothing is added to the clock.
    EXPECT_EQ(engine::Time::timeSinceLevelLoad(), crashedAt) << "the game waits, frozen";
    // This makes 17 s since the crash. The video has to end within these last 7 s and early enough
    // for more than a second of driving to follow.
    engine.runFrames(60 * 7);
    EXPECT_EQ(engine::AdNetworks::fullScreenAd(), engine::ShownAd::None);
    EXPECT_TRUE(log.contains("TQRW The ad Rewarded was successfully shown.")) << "watched to the end, not skipped";
    EXPECT_GT(engine::Time::timeSinceLevelLoad(), crashedAt + 1) << "revived, the run goes on";
    EXPECT_FALSE(levelplay::LevelFlow::instance()->player.get()->getComponent<levelplay::PlayerHandler>()->gameOver);
}

// The result "running" means that the 120 s ran out with the level neither won nor lost. The check
// for at least one near miss keeps the money check from passing as 0 == 0.
TEST(LevelRun, TheAutopilotEarnsNearMissesAndMoneyInTwoWayTrafficAtNight) {
    RunSummary s = run(12, true, 120);
    EXPECT_EQ(s.result, "running") << s.reason;
    EXPECT_GT(s.nearMisses, 0);
    EXPECT_EQ(s.currency, s.nearMisses * 200) << "200 a near miss in level 12, on a fresh saved game";
    EXPECT_GT(s.distance, 1.0) << "km";
    EXPECT_GT(s.score, 0);
    EXPECT_NEAR(s.gameSeconds, 120, 0.05);
}

// The 300 s asked for lie well beyond the loss at 215 s, so the run is ended by the game's own
// clock and not by the requested length.
TEST(LevelRun, ACarHeldBackInLevelOneRunsOutOfTime) {
    // No driver: the car only creeps at the highway's minimum speed.
    RunSummary s = run(1, false, 300);
    EXPECT_EQ(s.result, "lost");
    // The leading space is part of the text.
    EXPECT_EQ(s.reason, " Time Over");
    // Exactly 0.0, so the clock may not be left slightly below zero by the last frame.
    EXPECT_EQ(s.timeLeft, 0.0);
    // 211 s of time limit after the 4 s start hold, give or take a frame.
    EXPECT_NEAR(s.gameSeconds, 215, 0.1);
}

// Both runs share one process, each with its own engine and preferences, so this also notices
// static state carried from the first into the second. Comparing the JSON covers every value it
// writes.
TEST(LevelRun, TheSameSeedGivesTheSameRun) {
    RunSummary a = run(12, true, 30, 7);
    RunSummary b = run(12, true, 30, 7);
    EXPECT_EQ(a.toJson(), b.toJson());
}

TEST(LevelRun, TheAutopilotReachesTheFinishOfLevelOneInTimeAndIsPaidTheLevelReward) {
    // The stored car choice of a fresh saved game: the light first car, in traffic of seed 10,
    // through which it finishes some seven seconds early.
    RunSummary s = run(1, true, 211, 10);
    // The figures below mean something only for a won run, so the test stops here otherwise and
    // prints how far the car came.
    ASSERT_EQ(s.result, "won") << s.distance << " km after " << s.gameSeconds << " s";
    EXPECT_LT(s.gameSeconds, 211.0);
    EXPECT_GT(s.timeLeft, 0.0);
    EXPECT_GE(s.distance, 6.0) << "km: the finish line stands at 6 km";
    // 100 a near miss in level 1, and the mission-complete panel's 1000 once it has shown.
    EXPECT_EQ(s.currency, s.nearMisses * 100 + 1000);
}

TEST(LevelRun, TheAutopilotDrivesOnlyThroughTheOnScreenControls) {
    struct Case {
        bool controlsShown;
        double slowest, fastest;  // km/h after 12 s
    };
    // Without its controls the car only creeps on at the highway's minimum speed.
    for (const Case c : {Case{true, 90, 1e9}, Case{false, 0, 30}}) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        ASSERT_TRUE(engine.loadScene(1));
        std::vector<std::string> lines;
        // The sink holds a reference to lines and must be removed before lines goes out of scope.
        // Each line is copied into a string because a view does not own its text.
        const auto sink = engine::addLogSink([&](std::string_view line) { lines.emplace_back(line); });
        auto* controls = engine::findObjectOfType<vehicle::DrivingControls>();
        ASSERT_NE(controls, nullptr);
        // Hidden before the autopilot is added, so it has no frame in which it could find them.
        if (!c.controlsShown) controls->object().setActive(false);
        engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
        bool gasHeld = false;
        for (int frame = 0; frame < 12 * 60; ++frame) {
            engine.runFrame();
            // The button may be absent, hence the null check. One frame of pressing is enough to
            // set gasHeld, which then stays set.
            if (vehicle::ControlButton* gas = controls->gasButton.get()) gasHeld = gasHeld || gas->pressing;
        }
        engine::removeLogSink(sink);
        vehicle::CarController* car = vehicle::VehicleSceneManager::instance()->activePlayerVehicle.get();
        ASSERT_NE(car, nullptr);
        // With the controls hidden the bounds are 0 and 30, so the car must still be creeping
        // forward. The 1e9 of the other case means no upper limit.
        EXPECT_GT(car->state.speed, c.slowest) << "controls shown: " << c.controlsShown;
        EXPECT_LT(car->state.speed, c.fastest) << "controls shown: " << c.controlsShown;
        EXPECT_EQ(gasHeld, c.controlsShown) << "the gas button is held like a finger holds it";
        const bool complained =
            std::find(lines.begin(), lines.end(), "The autopilot finds no on-screen driving controls to drive with") !=
            lines.end();
        EXPECT_EQ(complained, !c.controlsShown);
    }
}

TEST(LevelRun, TheAutopilotLeavesTheNitrousAloneOnCarsTheBoostWouldSlowDown) {
    // The boost's engine values are below every player car's own: the first car's torque
    // and the fastest car's top speed and torque.
    for (int carIndex : {0, 10}) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        // Stored before the engine is made and the scene is loaded, so that the level brings in
        // the chosen car. The index counts from 0, so 0 and 10 are reported as cars 1 and 11.
        engine::Prefs::setInt("SelectedPlayerCarIndex", carIndex);
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        ASSERT_TRUE(engine.loadScene(1));
        engine::createObject("Autopilot").addComponent<autopilot::Autopilot>();
        int boostedFrames = 0;
        for (int frame = 0; frame < 90 * 60; ++frame) {
            engine.runFrame();
            if (vehicle::CarController::boosterIsOn) ++boostedFrames;
        }
        vehicle::CarController* car = vehicle::VehicleSceneManager::instance()->activePlayerVehicle.get();
        ASSERT_NE(car, nullptr);
        // On a car without nitrous, zero boosted frames would prove nothing.
        ASSERT_TRUE(car->tuning.useNitrous) << "every car has nitro";
        EXPECT_EQ(boostedFrames, 0) << "car " << carIndex + 1;
        // 5400 frames are 90 s. A run frozen behind an offer would fall behind that, and 5 s of
        // slack are allowed.
        EXPECT_GT(engine::Time::timeSinceLevelLoad(), 85) << "car " << carIndex + 1 << " was driven all along";
    }
}

}  // namespace app
