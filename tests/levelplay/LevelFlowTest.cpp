// The level flow: mode, spawn, start hold, sound at the start, pause, the end of a lost run
// and leaving the level.

#include <climits>
#include <optional>

#include "levelplay/LevelplayFixture.h"
#include "kit/MainMenuEntry.h"
#include "levelplay/ReplayActions.h"
#include "shell/ChallengeCode.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace levelplay {
using namespace engine;

namespace {

// Checks the level flow from outside by stepping a headless engine and reading back the flow
// controller, the stored preferences and the log. Stored preferences are set before loadLevel and
// run settings between the load and the first frame, which spawns the car; startRun goes on until
// the start hold releases it. Delays are measured by counting frames of 0.02 s to just short of
// the limit and then just past it, and a time scale of 0 tells real-time delays from game-time
// ones. Preferences outlast a level load, so loops over several cases have to choose their keys
// with earlier rounds in mind.
class LevelFlowTest : public LevelplayTest {
protected:
    // Looked up by name on each call, so it stays right after a level load; the canvas has to
    // exist in the loaded level.
    SceneObject& hud() { return *find("KX_GameplayCanvas"); }
    // The image on the loading screen's third child; its fill amount is what a restart or a next
    // level waits for.
    Image& loadingProgress() { return *flow().loadingScreen->child(2)->getComponent<Image>(); }
};

// Counts pauses and resumes while it lives. The events are static and their handlers hold this
// object, so the destructor has to unsubscribe both before the counters go. The counters are
// declared first and are therefore set before the first subscription.
struct PauseRecorder {
    int paused = 0, resumed = 0;
    SubscriptionId a = LevelFlow::gamePaused.subscribe([this] { ++paused; });
    SubscriptionId b = LevelFlow::gameResumed.subscribe([this] { ++resumed; });
    ~PauseRecorder() {
        LevelFlow::gamePaused.unsubscribe(a);
        LevelFlow::gameResumed.unsubscribe(b);
    }
};

}  // namespace

TEST_F(LevelFlowTest, TheLevelNumberDecidesTheModeWhateverWasStored) {
    // Indexed by level number, so entry 0 is only a filler: entries 1, 3 and 9 are time attack, 12
    // is two-way, the others one-way.
    const Mode modes[13] = {Mode::OneWay,     Mode::TimeAttack, Mode::OneWay, Mode::TimeAttack, Mode::OneWay,
                            Mode::OneWay,     Mode::OneWay,     Mode::OneWay, Mode::OneWay,     Mode::TimeAttack,
                            Mode::OneWay,     Mode::OneWay,     Mode::TwoWay};
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Bomb appears nowhere in the table, so a stored mode that survived the load would fail in
        // each round.
        Prefs::setInt("SelectedModeIndex", static_cast<int>(Mode::Bomb));
        loadLevel(level);
        EXPECT_EQ(flow().run().mode, modes[level]);
        EXPECT_EQ(Prefs::getInt("SelectedModeIndex"), static_cast<int>(modes[level]));
    }
}

TEST_F(LevelFlowTest, TheCarRollsOutUncontrolledAndIsReleasedAfterFourSeconds) {
    loadLevel(2);
    // Has to be set before the first frame, which spawns the car and gives it its rolling speed:
    // 35 / 1.75 = 20 m/s.
    flow().minimumSpeed = 35;
    frames(1);
    ASSERT_TRUE(flow().player);
    const Transform& car = flow().player->transform();
    EXPECT_EQ(flow().player->name(), "Playercar1(Clone)");
    EXPECT_EQ(car.rotation(), Quat::identity()) << "straight along the road, whatever the marker's yaw";
    EXPECT_NEAR(car.position().x, 0, 1e-3);
    EXPECT_NEAR(body().velocity().z, 35 / 1.75, 0.2) << "m/s, rolling from the first frame";
    EXPECT_FALSE(controller().canControl);
    EXPECT_TRUE(controller().engineRunning);
    ASSERT_TRUE(flow().gameplaySoundtrack) << "one of the kit's driving tracks plays";
    EXPECT_TRUE(flow().gameplaySoundtrack->isPlaying());
    EXPECT_TRUE(flow().gameplaySoundtrack->loop);
    EXPECT_TRUE(flow().gameplaySoundtrack->ignoreListenerPause) << "heard over a muted world, like the menu music";

    // 4 s of game time: 200 frames after the one that spawned the car.
    frames(198);
    EXPECT_FALSE(flow().run().gameStarted);
    EXPECT_FALSE(controller().canControl);
    EXPECT_GT(car.position().z, 30) << "it rolled forward meanwhile";
    // Frame 199 was still held and frame 202 is not, which brackets the 200 frames of 4 s with a
    // little room for rounding.
    frames(3);
    EXPECT_TRUE(flow().run().gameStarted);
    EXPECT_TRUE(controller().canControl);
}

TEST_F(LevelFlowTest, APauseLengthensTheStartHold) {
    loadLevel(2);
    frames(50);
    flow().togglePause();
    // The toggle alone leaves the clock to the pause menu, so the test stops it by hand and starts
    // it again below.
    Time::setTimeScale(0);  // what the pause menu does
    frames(100);
    flow().togglePause();
    Time::setTimeScale(1);
    // Unpaused, the hold would have ended 200 frames after the first; now 100 frames later.
    frames(145);
    // 50 + 145 = 195 frames of running clock so far, though 295 frames have passed in all; ten
    // more bring it to 205, past the 200 of the hold.
    EXPECT_FALSE(flow().run().gameStarted);
    frames(10);
    EXPECT_TRUE(flow().run().gameStarted);
}

TEST_F(LevelFlowTest, NightLevelsSwitchOnTheLowBeamsAndAStaleCarIndexStartsCarZero) {
    // The fixture's catalogue holds a single car, so index 12 points past its end; the car must
    // still spawn and the log must name the bad index.
    Prefs::setInt("SelectedPlayerCarIndex", 12);
    loadLevel(12);
    // Set between the load and the first frame, because the lights are switched when that frame
    // spawns the car.
    flow().run().lighting = kit::RunState::Lighting::Night;
    LogCapture log;
    frames(1);
    ASSERT_TRUE(flow().player);
    EXPECT_TRUE(controller().lowBeamHeadLightsOn);
    EXPECT_TRUE(log.contains("stored car index 12"));
}

TEST_F(LevelFlowTest, TheListenerIsSilentForHalfASecondAndWhilePaused) {
    struct Case {
        int soundz;
        bool pauseEarly;
    };
    // Sound on, sound off and paused early. A soundz of 1 pauses the listener at the load but
    // leaves the volume's own half second as it is.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE("soundz " + std::to_string(c.soundz) + (c.pauseEarly ? ", paused" : ""));
        Prefs::setInt("soundz", c.soundz);
        loadLevel(2);
        EXPECT_EQ(AudioListener::pause(), c.soundz == 1);
        if (c.pauseEarly) flow().togglePause();
        frames(24);
        EXPECT_EQ(AudioListener::volume(), 0) << "0.48 s";
        frames(3);
        // 27 frames make 0.54 s, past the half second. The early pause leaves the time scale
        // alone, so it is the paused state and not a stopped clock that keeps the volume at 0.
        EXPECT_EQ(AudioListener::volume(), c.pauseEarly ? 0 : 1);
    }
}

TEST_F(LevelFlowTest, PausingHidesExactlyTheFirstTwelveHudChildren) {
    startRun(2);
    PauseRecorder events;
    flow().togglePause();
    EXPECT_TRUE(flow().paused);
    for (int i = 0; i < hud().childCount(); ++i) EXPECT_EQ(hud().child(i)->activeSelf(), i >= 12) << "child " << i;
    EXPECT_EQ(events.paused, 1);
    flow().togglePause();
    EXPECT_FALSE(flow().paused);
    // Also covers the children from index 12 on, which the pause never touched.
    for (int i = 0; i < hud().childCount(); ++i) EXPECT_TRUE(hud().child(i)->activeSelf()) << "child " << i;
    EXPECT_EQ(events.resumed, 1);
}

TEST_F(LevelFlowTest, ALostRunKeepsTheBestScoreAndCountsThePlayAfterOneRealSecond) {
    // The stored best only ever rises: a lower run leaves it, a higher one or a first run
    // (no key yet, even with a score of 0) writes it.
    struct Case {
        int level;
        const char* key;
        int stored;  // -1: no key yet
        double score;
        int expected;
    };
    // A score is cut to a whole number, not rounded: 1234.9 is stored as 1234. The last case shows
    // that 1234.2 over a stored 1234 changes nothing. The two-way key is used by one case only, so
    // it is still missing there.
    for (const Case c : {Case{1, "bestScoreTimeAttack", 221, 40.5, 221}, Case{2, "bestScoreOneWay", 500, 1234.9, 1234},
                         Case{12, "bestScoreTwoWay", -1, 0, 0}, Case{2, "bestScoreOneWay", 1234, 1234.2, 1234}}) {
        SCOPED_TRACE(c.key);
        if (c.stored >= 0) Prefs::setInt(c.key, c.stored);
        Prefs::setInt("TotalPlayedCount", 3);
        startRun(c.level);
        PauseRecorder events;
        player().score = c.score;
        player().loseRun();
        EXPECT_FALSE(flow().gameplayCanvas->enabled()) << "the HUD goes at once";
        Time::setTimeScale(0);  // the delay runs in real time
        // 49 frames are 0.98 s and the two below make 1.02 s; the stopped game clock would never
        // get there.
        frames(49);
        EXPECT_EQ(events.paused, 0);
        EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), 3);
        frames(2);
        EXPECT_EQ(events.paused, 1);
        EXPECT_TRUE(Prefs::hasKey(c.key));
        EXPECT_EQ(Prefs::getInt(c.key), c.expected);
        EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), 4);
        frames(100);
        EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), 4) << "once per game over";
    }
}

// A level that cannot make its player car ends the game and says why instead of playing on:
// a catalogue that did not load, or one whose car template is not there. One engine a case,
// since a quit stays asked for.
class PlayerCarFault : public LevelFlowTest, public ::testing::WithParamInterface<bool> {};

// Breaks one thing at a time: with the catalogue present the template path is wrong, and with the
// path right the catalogue is gone. The reason stored in the run state therefore names the one
// fault there is.
TEST_P(PlayerCarFault, EndsTheGameSayingWhy) {
    const bool catalogueLoads = GetParam();
    // Static, so text left by an earlier case has to go before this one looks for its own.
    kit::RunState::cannotGoOn = "";
    catalogue.cars[0].playerCar.path = catalogueLoads ? "templates/NoSuchCar" : "templates/Playercar1";
    loadLevel(2);
    // Only possible here: loadLevel sets the pointer itself, and the first frame already needs it
    // to make the car.
    if (!catalogueLoads) kit::PlayerCarCatalogue::loaded = nullptr;
    ASSERT_FALSE(engine.quitRequested());
    frames(2);
    EXPECT_TRUE(engine.quitRequested()) << "the level does not play on without a player car";
    const std::string says = catalogueLoads ? "templates/NoSuchCar could not be made" : "no car catalogue";
    EXPECT_NE(kit::RunState::cannotGoOn.get().find(says), std::string::npos) << kit::RunState::cannotGoOn.get();
    EXPECT_EQ(flow().player.get(), nullptr);
}

// Bool gives false, the missing catalogue, and then true, the missing template.
INSTANTIATE_TEST_SUITE_P(BrokenCatalogueOrCar, PlayerCarFault, ::testing::Bool());

// One below the top still counts up to INT_MAX; at the top the count stays there, where adding one
// more would overflow the int. 60 frames are 1.2 s, enough for the one-second delay.
TEST_F(LevelFlowTest, ThePlayCounterStopsAtTheTopOfItsKey) {
    for (const int stored : {INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(stored);
        Prefs::setInt("TotalPlayedCount", stored);
        startRun(2);
        player().loseRun();
        Time::setTimeScale(0);
        frames(60);
        EXPECT_EQ(Prefs::getInt("TotalPlayedCount"), INT_MAX);
    }
}

TEST_F(LevelFlowTest, RestartAndNextLevelWaitForAFullLoadingScreen) {
    struct Case {
        void (LevelFlow::*operation)();
        int from, to;
    };
    for (const Case c : {Case{&LevelFlow::restartGame, 4, 4}, Case{&LevelFlow::nextMission, 4, 5},
                         Case{&LevelFlow::nextMission, 11, 12}}) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        loadLevel(c.from);
        frames(3);
        // The build index cannot show a restart, since level 4 leads to level 4 again; the id of
        // the flow's object changes with each loaded scene.
        const uint64_t before = flow().object().instanceId();
        const uint64_t seedBefore = Scenes::startSeed().value_or(0);
        LogCapture log;
        (flow().*c.operation)();
        EXPECT_TRUE(flow().loadingScreen->activeInHierarchy());
        Time::setTimeScale(0);  // the results have frozen the game; the poll runs on
        // Short of full by less than a millionth: a comparison with a loose tolerance would take
        // this for 1 and load too early.
        loadingProgress().setFillAmount(0.9999993f);
        frames(5);
        EXPECT_EQ(flow().object().instanceId(), before) << "still the same scene";
        EXPECT_TRUE(log.contains("IEnumerator else"));
        EXPECT_FALSE(log.contains("IEnumerator if"));
        loadingProgress().setFillAmount(1);
        frames(2);
        EXPECT_TRUE(log.contains("IEnumerator if"));
        EXPECT_EQ(Scenes::activeIndex(), c.to);
        EXPECT_NE(flow().object().instanceId(), before) << "a fresh scene";
        EXPECT_EQ(Time::timeScale(), 1) << "a loaded level runs again";
        // The new run starts from a fresh seed of its own and has a code of it.
        const std::optional<uint64_t> seed = Scenes::startSeed();
        ASSERT_TRUE(seed.has_value());
        // A restart of the same level must differ here too, or its challenge code would name the
        // earlier run.
        EXPECT_NE(*seed, seedBefore);
        EXPECT_EQ(ReplayActions::challengeCode.get(),
                  (shell::Challenge{c.to, *seed, shell::Challenge::buildTag()}.code()));
    }
}

// Opening the menu loads build index 0 and leaves 1 in the entry's static panel selection, which
// survives the change of scene.
TEST_F(LevelFlowTest, TheMainMenuOpensOnItsLevelList) {
    loadLevel(7);
    frames(2);
    flow().openMainMenu();
    frames(1);
    EXPECT_EQ(Scenes::activeIndex(), 0);
    EXPECT_EQ(kit::MainMenuEntry::panelSelection.get(), 1);
}

}  // namespace levelplay
