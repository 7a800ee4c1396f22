// The mission rules on the fixture level: finish lines for the player and for opponents, the
// result latch, what a won level saves, stunts, health hits, crashes and the revive offer,
// the knockout race's overtakes and the rescue truck.

#include <set>

#include "levelplay/LevelplayFixture.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace levelplay {
using namespace engine;

namespace {

// Plays the mission rules against the player handler in the fixture level, mostly with the car
// pinned in place by holdCar. Events reach the handler in two ways: a trigger volume or body put
// near a car lets the physics report it, while touch builds a contact by hand, which gives exact
// speeds and normals. Outcomes are read from the handler, its events, the result canvases and the
// preferences. Cases start their level first and set the static stunt counts afterwards, because a
// new run starts those at zero. Preferences persist between cases, so a case resets them or
// compares differences where an earlier one may have written them.
constexpr double kFast = 100;  // km/h

// Adds the props the rules react to. The rules recognise them by tag, object name, layer or place
// in the hierarchy, so these strings and child orders are part of what is tested and cannot be
// changed freely.
class Mission : public LevelplayTest {
protected:
    /// A finish-line trigger volume around the car, so the next step reports the entry.
    SceneObject& finishLineAt(Vec3 position) {
        // The tag marks the volume as a finish. A car already inside the box when it appears
        // counts as entering, so nothing has to drive.
        SceneObject& line = createObject("FinishLine");
        line.setTag("TagMissionCompleted");
        line.transform().setPosition(position);
        auto* box = line.addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {30, 4, 2};
        return line;
    }
    // Puts the line on the player's own position and runs two frames, so that the physics takes up
    // the new volume and the handler has its entry before the caller checks anything.
    void crossFinish() {
        finishLineAt(player().transform().position());
        frames(2);
    }

    /// The player's race position label where the race scripts keep it: the first child of
    /// the first child of the first child of the car.
    TextMesh& positionLabel(const std::string& position) {
        SceneObject& car = player().object();
        SceneObject* holder = car.child(0);
        // Reuses the board and label if the car already has them and builds whatever is missing,
        // so a second call only changes the text. The car itself must have a first child.
        SceneObject& board = holder->childCount() > 0 ? *holder->child(0) : createObject("LabelBoard", holder);
        SceneObject& label = board.childCount() > 0 ? *board.child(0) : createObject("Position", &board);
        label.setTag("3dText");
        auto* text = label.getComponent<TextMesh>();
        if (!text) text = label.addComponent<TextMesh>();
        text->text = position;
        return *text;
    }

    /// An opponent with its own handler, held kinematic at `position`.
    SceneObject& opponent(Vec3 position) {
        // Its handler is of the same class as the player's, so a finish line can end the run
        // through it. The solid box gives the trigger something to meet, and being kinematic it
        // stays where it is put.
        SceneObject& car = createObject("Opponent");
        car.setTag("RaceCar");
        car.transform().setPosition(position);
        car.addComponent<PhysicsBody>()->isKinematic = true;
        car.addComponent<BoxCollider>()->size = {1.8, 1.2, 4.2};
        car.addComponent<PlayerHandler>();
        return car;
    }

    /// A contact of the player car with `other`, as the physics reports it, delivered to the
    /// handler: `normal` points from the other body towards the car at both contact points.
    void touch(SceneObject& other, Vec3 relativeVelocity, Vec3 normal = {-1, 0, 0}) {
        // The points live on this stack frame and the contact only refers to them, so they are
        // good for the length of the call. The normal is scaled to length 1 here, so callers may
        // give any direction but not a zero vector.
        ContactPoint points[2];
        for (ContactPoint& p : points) {
            p.point = player().transform().position();
            p.normal = normal.normalized();
        }
        Contact contact;
        contact.collider = other.getComponentInChildren<Collider>();
        contact.body = other.getComponent<PhysicsBody>();
        contact.object = &other;
        contact.relativeVelocity = relativeVelocity;
        contact.points = points;
        contact.pointCount = 2;
        player().onContactEnter(contact);
    }

    SceneObject& stuntRamp() {
        SceneObject& ramp = createObject("StuntRamp");
        ramp.setTag("StuntWithScore");
        // Far down the road from the held car at z = 100, so the physics adds no contact of its
        // own to those made by touch.
        ramp.transform().setPosition({0, 0, 5000});
        ramp.addComponent<BoxCollider>()->size = {4, 1, 6};
        return ramp;
    }

    /// The revive offer: child 0 the offer, child 1 its second page, both hidden.
    SceneObject& revivePanel() {
        // The order of creation matters, since the offer is found by child index. Both pages start
        // hidden, so a page seen active later was opened by the handler.
        SceneObject& panel = createObject("RewardedVideoPanel");
        createObject("Offer", &panel).setActive(false);
        createObject("SecondPage", &panel).setActive(false);
        return panel;
    }

    // The health rule works out a car's class from its object name, so renaming is enough to try
    // another car without spawning it.
    void renameCar(const std::string& name) { player().object().setName(name); }
    static void clearProgress() {
        // Writes zeros instead of deleting, and stops at level_12. The key level_13 is never
        // written here, so a test can still ask whether it exists at all.
        for (int i = 1; i <= 14; ++i) Prefs::setInt("Achievements_" + std::to_string(i), 0);
        for (int i = 2; i <= 12; ++i) Prefs::setInt("level_" + std::to_string(i), 0);
    }
    // Collects the keys that hold 1, so a case compares the whole set and also fails on a key
    // saved by mistake. Levels go one further than clearProgress, to 13.
    static std::set<std::string> savedKeys() {
        std::set<std::string> keys;
        for (int i = 1; i <= 14; ++i)
            if (Prefs::getInt("Achievements_" + std::to_string(i)) == 1) keys.insert("Achievements_" + std::to_string(i));
        for (int i = 2; i <= 13; ++i)
            if (Prefs::getInt("level_" + std::to_string(i)) == 1) keys.insert("level_" + std::to_string(i));
        return keys;
    }
};

// ---- The finish line ---------------------------------------------------------------------------

TEST_F(Mission, ThePlayerAtTheFinishWinsAndTheGameFreezesASecondLater) {
    startRun(6);
    holdCar(kFast);
    EventRecorder events;
    crossFinish();
    EXPECT_EQ(events.completed, 1);
    EXPECT_EQ(events.died, 0);
    EXPECT_TRUE(player().gameOver);
    EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Congratulation! You Win the Race");
    EXPECT_EQ(find("KX_Gameover Canvas"), nullptr);
    EXPECT_NE(find("KX_MissionComp Canvas"), nullptr);
    EXPECT_EQ(find("HealthSlider"), nullptr) << "the health bar goes with the win";
    EXPECT_EQ(Prefs::getInt("level_7"), 1);
    // 0.9 s after the finish the game still runs, and at 1.1 s it has stopped, so the freeze falls
    // about one second after the win.
    seconds(0.9);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioListener::pause());
    seconds(0.2);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());
}

// The count needed is 20 or more: 19 loses with its own reason, while 20 and 35 win. A lost finish
// raises the death event, shows the other canvas and leaves the next level locked.
TEST_F(Mission, LevelThreeNeedsTwentyStuntsAtTheFinish) {
    struct Case {
        int stunts;
        bool wins;
    };
    for (const Case c : {Case{20, true}, Case{19, false}, Case{0, false}, Case{35, true}}) {
        SCOPED_TRACE(std::to_string(c.stunts) + " stunts");
        // A win in an earlier round has already stored 1 here, which would hide a failure to keep
        // the level locked.
        Prefs::setInt("level_4", 0);
        startRun(3);
        holdCar(kFast);
        EventRecorder events;
        // Has to follow startRun, since a new run sets the count back to zero.
        PlayerHandler::stuntCount = c.stunts;
        crossFinish();
        EXPECT_EQ(events.completed, c.wins ? 1 : 0);
        EXPECT_EQ(events.died, c.wins ? 0 : 1);
        EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(),
                  c.wins ? "Congratulation! You Win the Race" : "Atleast 20 stunts to win");
        EXPECT_EQ(find("KX_Gameover Canvas") == nullptr, c.wins);
        EXPECT_EQ(find("KX_MissionComp Canvas") == nullptr, !c.wins);
        EXPECT_EQ(Prefs::getInt("level_4"), c.wins ? 1 : 0);
    }
}

TEST_F(Mission, TheFinishCountsOnlyWhileNoResultIsDecided) {
    struct Case {
        const char* hidden;  // the result canvas hidden before the line, or none
        bool lostBefore;     // the run already ended as lost, both canvases still up
    };
    // A result counts as decided once either canvas is hidden, whichever it is, or once the run is
    // over even though both canvases are still up.
    const Case cases[] = {{"KX_Gameover Canvas", false}, {"KX_MissionComp Canvas", false}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden ? c.hidden : "after a time over");
        startRun(1);
        holdCar(kFast);
        if (c.hidden) find(c.hidden)->setActive(false);
        if (c.lostBefore) {
            // Less than one frame of 0.02 s, so the next frame uses up the time and ends the run.
            player().timeLeft = 0.01;
            frames(1);
            ASSERT_TRUE(player().gameOver);
        }
        // Created after the time over, so it sees only what the finish line causes.
        EventRecorder events;
        crossFinish();
        EXPECT_EQ(events.completed, 0);
        EXPECT_FALSE(Prefs::hasKey("level_2"));
        EXPECT_FALSE(Prefs::hasKey("Achievements_1"));
    }
}

// ---- Opponents at the finish ---------------------------------------------------------------------

TEST_F(Mission, AnOpponentAtTheFinishEndsTheRunByThePlayersPosition) {
    struct Case {
        int level;
        const char* position;
        bool ends;
    };
    // In levels 2 and 8 a rival's finish ends the run at the positions tried, even for a player in
    // first place. In level 4 it ends for positions 4 and 5, while a player in position 3 or
    // better may drive on.
    const Case cases[] = {{2, "1", true}, {8, "3", true}, {4, "5", true}, {4, "4", true}, {4, "3", false}, {4, "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", player " + c.position);
        startRun(c.level);
        holdCar(kFast);
        positionLabel(c.position);
        // 300 m ahead of the held player, so the line placed there later is entered by the rival
        // alone.
        SceneObject& rival = opponent({0, 0.6, 400});
        frames(1);
        EventRecorder events;
        PlayerHandler* died = nullptr;
        // The recorder only counts deaths; this second handler keeps which car's handler raised
        // it. It refers to a local variable and is therefore unsubscribed before the round ends.
        const SubscriptionId id = PlayerHandler::playerDied.subscribe([&](PlayerHandler* h) { died = h; });
        finishLineAt({0, 0.6, 400});
        frames(2);
        PlayerHandler::playerDied.unsubscribe(id);

        EXPECT_EQ(events.died, c.ends ? 1 : 0);
        EXPECT_FALSE(player().gameOver) << "the player drives on until the game-over sequence";
        if (c.ends) {
            EXPECT_EQ(died, rival.getComponent<PlayerHandler>()) << "ended through the opponent's handler";
            EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), std::string("Another Car Win. Your Position is ") + c.position);
            EXPECT_EQ(find("KX_MissionComp Canvas"), nullptr) << "the lost race cannot be won any more";
            // A second line, this time around the player, shows that the decided race no longer
            // yields a win.
            crossFinish();
            EXPECT_EQ(events.completed, 0);
        } else {
            crossFinish();
            EXPECT_EQ(events.completed, 1) << "the player may still finish and win";
        }
    }
}

// The same level and finish as the first case of the test above, which ends the run when the label
// reads 1. Here no label is made, so there is no position to judge by and the win stays open.
TEST_F(Mission, WithoutThePlayersLabelAnOpponentAtTheFinishChangesNothing) {
    startRun(2);
    holdCar(kFast);
    opponent({0, 0.6, 400});
    frames(1);
    EventRecorder events;
    finishLineAt({0, 0.6, 400});
    frames(2);
    EXPECT_EQ(events.died, 0);
    EXPECT_NE(find("KX_MissionComp Canvas"), nullptr);
}

// ---- What a won level saves ---------------------------------------------------------------------

TEST_F(Mission, EachLevelSavesItsAchievementsAndTheNextLevelsKey) {
    struct Case {
        int level;
        bool crashed;
        bool nearMissAchievement;  // "Achievements_5" from an earlier run
        std::set<std::string> keys;
    };
    // The rows differ from the plain pattern in a few places. Level 5 has no achievement. Level 7
    // adds number 13 if there was no crash, and level 9 grants its own only without one. Level 10
    // needs number 5 from earlier. Level 12 is the last, so it saves its own key instead of a
    // thirteenth.
    const Case cases[] = {
        {1, false, false, {"Achievements_1", "level_2"}},
        {2, false, false, {"Achievements_2", "level_3"}},
        {3, true, false, {"Achievements_3", "level_4"}},
        {4, false, false, {"Achievements_4", "level_5"}},
        {5, false, false, {"level_6"}},
        {6, false, false, {"Achievements_6", "level_7"}},
        {7, false, false, {"Achievements_7", "Achievements_13", "level_8"}},
        {7, true, false, {"Achievements_7", "level_8"}},
        {8, false, false, {"Achievements_8", "level_9"}},
        {9, false, false, {"Achievements_9", "level_10"}},
        {9, true, false, {"level_10"}},
        {10, false, false, {"level_11"}},
        {10, false, true, {"Achievements_5", "Achievements_10", "level_11"}},
        {11, true, false, {"Achievements_11", "level_12"}},
        {12, false, false, {"Achievements_12", "level_12"}},
        {12, true, false, {"level_12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.crashed ? ", crashed" : ""));
        clearProgress();
        // After clearProgress, which would set it back to 0.
        if (c.nearMissAchievement) Prefs::setInt("Achievements_5", 1);
        startRun(c.level);
        holdCar(kFast);
        // Set after the start and before the finish, because the win reads it when it decides
        // which achievements to save.
        PlayerHandler::crashedOnce = c.crashed;
        PlayerHandler::stuntCount = 20;  // level 3 asks for them
        crossFinish();
        ASSERT_TRUE(player().gameOver);
        EXPECT_EQ(savedKeys(), c.keys);
        // Asks for the key itself, not its value, so even a stored 0 would fail.
        EXPECT_FALSE(Prefs::hasKey("level_13"));
    }
}

// ---- Stunts -------------------------------------------------------------------------------------------

TEST_F(Mission, StuntsPayInTheirLevelsAndCountEveryTouch) {
    struct Case {
        int level;
        int reward;  // 0: stunts pay and count nothing here
    };
    // Level 3 is the only one that also keeps the count needed to win, shown as 2 / 20. Levels 7
    // and 11 pay and count towards achievements only, and levels 2 and 12 ignore the ramp.
    for (const Case c : {Case{3, 200}, Case{7, 200}, Case{11, 500}, Case{2, 0}, Case{12, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startRun(c.level);
        holdCar(kFast);
        SceneObject& label = createObject("STUNT_VALUE");
        label.addComponent<RectTransform>();
        Text* count = label.addComponent<Text>();
        SceneObject& ramp = stuntRamp();
        EventRecorder events;
        // Money carries over from round to round, so only the difference counts: two touches in
        // level 3 add 400, in level 11 they add 1000.
        const int before = Prefs::getInt("Currency");
        touch(ramp, {0, -1, 5}, {0, 1, 0});
        touch(ramp, {0, -1, 5}, {0, 1, 0});  // bounced on the same ramp

        EXPECT_EQ(Prefs::getInt("Currency") - before, 2 * c.reward);
        EXPECT_EQ(PlayerHandler::stuntsForAchievements.get(), c.reward ? 2 : 0);
        // An assertion and not an expectation, since the lines below read the second entry.
        ASSERT_EQ(events.nearMisses.size(), c.reward ? 2u : 0u);
        if (c.reward) {
            EXPECT_EQ(events.nearMisses[1].score, c.reward);
            EXPECT_EQ(events.nearMisses[1].side, Side::Center);
        }
        EXPECT_EQ(PlayerHandler::stuntCount.get(), c.level == 3 ? 2 : 0);
        EXPECT_EQ(count->text, c.level == 3 ? "2 / 20" : "");
        destroy(&label);
    }
}

// The same rule without the handmade contact: a dynamic car slides into a solid ramp, which shows
// that the physics delivers what touch imitates.
TEST_F(Mission, ARampTouchedInThePhysicsWorldIsAStunt) {
    startRun(11);
    holdCar(kFast, {0, 0.6, 100}, true);
    // The car should stay level with the ramp while it slides, not drop away under it.
    body().useGravity = false;
    SceneObject& ramp = stuntRamp();
    ramp.transform().setPosition({0, 0.6, 105});
    body().setVelocity({0, 0, 10});
    // The ramp is 6 m long, so its near face lies at z = 102, 2 m from the car's centre. At 10 m/s
    // that takes at most 10 frames; the limit of 50 only keeps a failure from running on.
    for (int i = 0; i < 50 && PlayerHandler::stuntsForAchievements.get() == 0; ++i) {
        setSpeed(kFast);
        frames(1);
    }
    // At least one, because the car may bounce and touch again within the frame that ends the
    // loop.
    EXPECT_GE(PlayerHandler::stuntsForAchievements.get(), 1);
}

TEST_F(Mission, TheHundredthStuntOfARunWithoutACrashUnlocksItsAchievement) {
    for (const bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "after a crash" : "no crash");
        clearProgress();
        startRun(7);
        holdCar(kFast);
        SceneObject& ramp = stuntRamp();
        // One short of the limit, so a single touch reaches 100 without playing a hundred stunts.
        PlayerHandler::stuntsForAchievements = 99;
        PlayerHandler::crashedOnce = crashed;
        touch(ramp, {0, -1, 5}, {0, 1, 0});
        EXPECT_EQ(PlayerHandler::stuntsForAchievements.get(), 100);
        // The count reaches 100 either way; only the crash earlier in the run withholds the
        // achievement.
        EXPECT_EQ(Prefs::getInt("Achievements_14"), crashed ? 0 : 1);
    }
}

// ---- Health hits ------------------------------------------------------------------------------------

TEST_F(Mission, HealthLevelsLoseHealthByTheClassesOfBothCars) {
    struct Case {
        const char* car;
        const char* traffic;
        int loss;     // per hit, of a bar from 0 to 100
        int hits;     // to empty it
        double hide;  // s until the popup goes
    };
    // Loss depends on the pairing of both cars and not on either alone. The number of hits is 100
    // divided by the loss, such as 100 / 20 = 5. The losses of 50 and 10 keep their popup for 3 s,
    // those of 20 and 5 for 2 s.
    const Case cases[] = {
        {"Playercar1(Clone)", "TrafficCar4(Clone)", 50, 2, 3},    {"Playercar6(Clone)", "TrafficCar12(Clone)", 10, 10, 3},
        {"Playercar5(Clone)", "TrafficCar11(Clone)", 20, 5, 2},   {"Playercar13(Clone)", "TrafficCar1(Clone)", 5, 20, 2},
        {"Playercar3(Clone)", "TrafficCar14(Clone)", 50, 2, 3},   {"Playercar9(Clone)", "TrafficCar5(Clone)", 5, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.car) + " against " + c.traffic);
        startRun(9);
        holdCar(kFast);
        renameCar(c.car);
        SceneObject& traffic = trafficCar(c.traffic, {0, 0, 3000});
        SceneObject& bar = *find("HealthSlider");
        Slider& slider = *bar.getComponent<Slider>();
        SceneObject& popup = *bar.child(0);
        // Hidden first, so that seeing it active afterwards proves the hit opened it.
        popup.setActive(false);

        touch(traffic, {0, 0, 2});  // the rule does not depend on the impact speed
        EXPECT_EQ(slider.value(), 100 - c.loss);
        EXPECT_EQ(popup.getComponent<Text>()->text, "life reduce " + std::to_string(c.loss) + "%");
        EXPECT_EQ(bar.child(4)->getComponent<Text>()->text, std::to_string(100 - c.loss) + "%");
        EXPECT_TRUE(popup.activeSelf());
        // Checks 0.1 s before the popup is due to go and 0.1 s after, which tells the 2 s classes
        // from the 3 s ones.
        seconds(c.hide - 0.1);
        EXPECT_TRUE(popup.activeSelf());
        seconds(0.2);
        EXPECT_FALSE(popup.activeSelf());

        // Starts at 1 because the hit above already counts. With a loss of 50 and 2 hits the loop
        // delivers just one more.
        for (int hit = 1; hit < c.hits; ++hit) {
            EXPECT_FALSE(player().gameOver) << "after hit " << hit;
            touch(traffic, {0, 0, 2});
        }
        EXPECT_EQ(slider.value(), 0);
        // Gives the handler a frame to notice the empty bar before the result is read.
        frames(1);
        EXPECT_TRUE(player().gameOver);
        EXPECT_EQ(PlayerHandler::reasonOfGameOver.get(), "Car Health is Empty. You Loose the Race");
    }
}

TEST_F(Mission, HitsCountOnlyInHealthLevelsAndBetweenKnownCars) {
    struct Case {
        int level;
        const char* car;
        const char* traffic;
    };
    // The first row is a valid pair in a level without health. The others miss by a name: a car
    // number above the known ones, a car that is no numbered player car, a leading zero, and a
    // traffic name without its (Clone) ending.
    const Case cases[] = {{2, "Playercar1(Clone)", "TrafficCar4(Clone)"},  {5, "Playercar14(Clone)", "TrafficCar4(Clone)"},
                          {5, "Playercar1(Clone)", "TrafficCar15(Clone)"}, {6, "Police(Clone)", "TrafficCar2(Clone)"},
                          {6, "Playercar1(Clone)", "TrafficCar04(Clone)"}, {6, "Playercar1(Clone)", "TrafficCar2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + c.car + " against " + c.traffic);
        startRun(c.level);
        holdCar(kFast);
        renameCar(c.car);
        SceneObject& traffic = trafficCar(c.traffic, {0, 0, 3000});
        touch(traffic, {0, 0, 2});
        if (c.level == 2) {
            EXPECT_EQ(find("HealthSlider"), nullptr);
        } else {
            // Still the full bar. A level 2 run has no bar at all, hence the separate branch.
            EXPECT_EQ(find("HealthSlider")->getComponent<Slider>()->value(), 100);
        }
    }
}

// ---- Crashes and the revive offer ------------------------------------------------------------------

TEST_F(Mission, ACrashInARevivLevelFreezesTheGameAndOffersARevive) {
    for (const int level : {1, 3, 7, 11, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        startRun(level);
        holdCar(kFast);
        SceneObject& panel = revivePanel();
        SceneObject& traffic = trafficCar("TrafficCar2(Clone)", {0, 0, 3000});
        // Set above zero so that the resets below can be seen; a crash costs the player the
        // progress made towards these achievements.
        PlayerHandler::nearMissesForAchievements = 40;
        PlayerHandler::stuntsForAchievements = 12;
        player().combo = 3;
        LogCapture log;
        // 12 m/s along the normal, above the 10 m/s at which a hit counts as a crash.
        touch(traffic, {12, 0, 0});

        EXPECT_TRUE(log.contains("OnCollisionEnter"));
        EXPECT_TRUE(panel.child(0)->activeSelf());
        EXPECT_FALSE(panel.child(1)->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(AudioListener::pause());
        EXPECT_TRUE(PlayerHandler::carCrashed.get());
        EXPECT_TRUE(PlayerHandler::crashedOnce.get());
        EXPECT_EQ(PlayerHandler::nearMissesForAchievements.get(), 0);
        EXPECT_EQ(PlayerHandler::stuntsForAchievements.get(), 0);
        EXPECT_EQ(player().combo, 0);
        EXPECT_FALSE(traffic.activeSelf()) << "the car that was hit leaves the road";
        EXPECT_FALSE(player().gameOver) << "the revive flow decides";
        // The crash paused the listener for the whole process, so the round lifts it again before
        // the next level or test.
        AudioListener::setPause(false);
    }
}

// The full path through the physics: the car is pushed into a real body until a contact arrives.
// The car has to be dynamic here, since two kinematic bodies would give no contact.
TEST_F(Mission, DrivingIntoATrafficCarInThePhysicsWorldOpensTheOffer) {
    startRun(12);
    holdCar(kFast, {0, 0.6, 100}, true);
    body().useGravity = false;
    SceneObject& panel = revivePanel();
    // The body box is 2 m wide, so its near side stands at x = 1.6. It has no trigger volume,
    // which leaves the solid box as the only thing to hit.
    SceneObject& traffic = trafficCar("TrafficCar8(Clone)", {2.6, 1.1, 100}, false);
    for (int i = 0; i < 50 && !PlayerHandler::carCrashed.get(); ++i) {
        // Set again in each frame to keep the impact at 15 m/s, above the crash threshold,
        // whatever earlier steps did to the speed.
        body().setVelocity({15, 0, 0});  // sideways into its flank
        setSpeed(kFast);
        frames(1);
    }
    EXPECT_TRUE(PlayerHandler::carCrashed.get());
    EXPECT_TRUE(panel.child(0)->activeSelf());
    EXPECT_FALSE(traffic.activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    // The offer must hold: frames that pass with the clock stopped may not turn the crash into a
    // game over.
    frames(3);  // frozen: the game waits for the revive flow
    EXPECT_FALSE(player().gameOver);
    AudioListener::setPause(false);
}

TEST_F(Mission, TheCrashTestDiscountsImpactsFromBelowAndAbove) {
    struct Case {
        const char* what;
        Vec3 velocity;  // m/s, the car's minus the other's
        Vec3 normal;
        bool traffic;     // the other body is on the traffic layer
        bool resetsCombo;
        bool crash;
    };
    // Only the part of the speed along the normal counts, so grazing at 30 m/s is nothing.
    // Contacts that face mostly up or down are discounted: on the slope 30 * 0.8 = 24 m/s go along
    // the normal, more than twice the threshold, and still it is no crash. A barrier resets the
    // combo but offers no revive.
    const Case cases[] = {
        {"side hit at the threshold", {10, 0, 0}, {-1, 0, 0}, true, true, true},
        {"side hit below it", {9.9, 0, 0}, {-1, 0, 0}, true, false, false},
        {"rear-end", {0, 0, 15}, {0, 0, -1}, true, true, true},
        {"landing on a roof", {0, -30, 0}, {0, 1, 0}, true, false, false},
        {"hit from below", {0, 30, 0}, {0, -1, 0}, true, false, false},
        {"steep slope of a roof", {0, -30, 0}, {0.6, 0.8, 0}, true, false, false},
        {"grazing along the side", {0, 0, 30}, {-1, 0, 0}, true, false, false},
        {"a barrier", {20, 0, 0}, {-1, 0, 0}, false, true, false},
    };
    startRun(1);
    holdCar(kFast);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& panel = revivePanel();
        SceneObject& other = trafficCar("TrafficCar3(Clone)", {0, 0, 3000});
        if (!c.traffic) {
            // Layer and name both change, so nothing on the root still marks it as traffic.
            other.setLayer(layerFromName("Barrier"));
            other.setName("Barrier");
        }
        player().combo = 2;
        touch(other, c.velocity, c.normal);
        EXPECT_EQ(player().combo, c.resetsCombo ? 0 : 2);
        EXPECT_EQ(panel.child(0)->activeSelf(), c.crash);
        EXPECT_EQ(Time::timeScale(), c.crash ? 0 : 1);
        // All cases share one run, so whatever a crash froze is set going again here.
        Time::setTimeScale(1);
        AudioListener::setPause(false);
        // The next case makes a panel of the same name. The frame that follows lets the removal
        // take effect, so the handler cannot find the old one.
        destroy(&panel);
        frames(1);
    }
}

TEST_F(Mission, WithoutTheOfferACrashOnlyResetsTheCar) {
    struct Case {
        int level;
        bool booster;
        bool panel;
        bool resets;  // the controller's own reset runs
    };
    // A running booster suppresses the offer even in levels 1 and 12, and levels 2 and 6 never
    // make one; all four fall back to the controller's reset. Level 3 would offer a revive but has
    // no panel, and then neither happens.
    const Case cases[] = {{1, true, true, true}, {12, true, true, true}, {2, false, true, true},
                          {6, false, false, true}, {3, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.booster ? ", booster on" : "") +
                     (c.panel ? "" : ", no revive panel"));
        startRun(c.level);
        holdCar(kFast);
        SceneObject* panel = c.panel ? &revivePanel() : nullptr;
        SceneObject& traffic = trafficCar("TrafficCar7(Clone)", {0, 0, 3000});
        // Static and read during the contact, so it is switched on just before the touch and off
        // right after, where it cannot reach later rounds or tests.
        vehicle::CarController::boosterIsOn = c.booster;
        PlayerHandler::stuntsForAchievements = 5;
        LogCapture log;
        touch(traffic, {20, 0, 0});
        vehicle::CarController::boosterIsOn = false;

        EXPECT_TRUE(log.contains("OnCollisionEnter"));
        EXPECT_EQ(log.contains("RESETOWN"), c.resets);
        if (panel) {
            EXPECT_FALSE(panel->child(0)->activeSelf());
        }
        EXPECT_EQ(Time::timeScale(), 1);
        // A crash without the offer leaves the run's record as it was: no crash flag, and the 5
        // stunts are still there.
        EXPECT_FALSE(PlayerHandler::crashedOnce.get());
        EXPECT_EQ(PlayerHandler::stuntsForAchievements.get(), 5);
        EXPECT_TRUE(traffic.activeSelf());
        EXPECT_FALSE(player().gameOver);
    }
}

TEST_F(Mission, InBombModeACrashCostsHalfTheImpactSpeed) {
    startRun(2);
    holdCar(kFast);
    // Level 2 starts as a one-way run, so the mode is changed once the run is under way.
    flow().run().mode = Mode::Bomb;
    player().bombHealth = 80;
    SceneObject& traffic = trafficCar("TrafficCar1(Clone)", {0, 0, 3000});
    touch(traffic, {0, 0, 24}, {0, 0, -1});
    // 24 m/s of impact cost 12: 80 - 12 = 68.
    EXPECT_DOUBLE_EQ(player().bombHealth, 68);
}

// ---- The knockout race ---------------------------------------------------------------------------------

TEST_F(Mission, KnockoutOvertakesOfRivalsPayByThePlayersPosition) {
    struct Case {
        const char* position;
        bool rival;  // an opponent of the race, or a traffic car
        int money;
        int score;
    };
    // Money and score rise together up to position 3, then part: positions 2 and 1 pay 5000 but
    // add only 3000 to the score. An empty label pays nothing, and traffic pays nothing at any
    // position tried.
    const Case cases[] = {{"5", true, 1000, 1000}, {"4", true, 2000, 2000}, {"3", true, 3000, 3000},
                          {"2", true, 5000, 3000}, {"1", true, 5000, 3000}, {"", true, 0, 0},
                          {"2", false, 0, 0},      {"1", false, 0, 0},      {"5", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("position '") + c.position + (c.rival ? "', a rival" : "', traffic"));
        startRun(4);
        holdCar(kFast);
        positionLabel(c.position);
        EventRecorder events;
        LogCapture log;
        const int money = Prefs::getInt("Currency");
        SceneObject* passed = nullptr;
        if (c.rival) {
            // The opponents drive on the default layer, not the traffic's.
            passed = &createObject("OpponentCar2");
            passed->setTag("RaceCar");
            passed->addComponent<PhysicsBody>()->isKinematic = true;
            passed->addComponent<BoxCollider>()->size = {1.9, 1.1, 4.6};
        } else {
            passed = &trafficCar("TrafficCar6(Clone)", {}, false);
        }
        // Negative is left, so the name has to turn up on the left side and the event has to carry
        // Side::Left.
        placeBeside(*passed, -6);  // within the knockout's 10 m
        EXPECT_EQ(player().currentTrafficCarNameLeft, passed->name());
        // Read while the car is still beside, so that the difference holds the reward and only the
        // two frames of removal.
        const double score = player().score;
        removeFromSide(*passed);

        // Every pass counts and is logged; only a rival's pays.
        ASSERT_EQ(events.nearMisses.size(), 1u);
        // The event carries the money, not the score: in position 2 that is 5000, though the score
        // gains 3000.
        EXPECT_EQ(events.nearMisses[0].score, c.money);
        EXPECT_EQ(events.nearMisses[0].side, Side::Left);
        EXPECT_EQ(Prefs::getInt("Currency") - money, c.money);
        EXPECT_NEAR(player().score - score, c.score, 1.0) << "two frames of driving add a little";
        EXPECT_EQ(player().nearMisses, 1);
        EXPECT_EQ(player().combo, 1);
        EXPECT_TRUE(log.contains(std::string(c.position) + " aa"));
        EXPECT_EQ(PlayerHandler::nearMissesForAchievements.get(), 0);
    }
}

// Both cars have a solid box and a wider trigger volume. Lifting the solid box by 30 m leaves only
// the volume beside the player, which lets the test tell which of the two the rays follow.
TEST_F(Mission, TheKnockoutFollowsSolidBodiesAndSeesThroughTriggerVolumes) {
    startRun(4);
    holdCar(kFast);
    positionLabel("2");
    EventRecorder events;
    SceneObject& volumeOnly = trafficCar("TrafficCar5(Clone)", {});
    volumeOnly.findChild("Body")->transform().setLocalPosition({0, 30, 0});
    placeBeside(volumeOnly, 3);
    // With the car 3 m to the side, the 3 m wide volume begins 1.5 m from the player's centre, so
    // it was well within reach and was ignored.
    EXPECT_TRUE(player().currentTrafficCarNameRight.empty()) << "a trigger volume alone is no car beside";
    removeFromSide(volumeOnly);

    SceneObject& rival = trafficCar("TrafficCar6(Clone)", {});
    placeBeside(rival, 3);
    // Several frames with both boxes in reach: the volume begins at 1.5 m and the body at 2 m, so
    // a ray that stopped at the nearest hit would lose the car and count a pass.
    frames(3);
    EXPECT_EQ(player().currentTrafficCarNameRight, "TrafficCar6(Clone)");
    EXPECT_TRUE(events.nearMisses.empty()) << "the volume nearer than the body does not end the pass";
    // The car's root stays beside the player. Only the solid box leaves, and that alone must end
    // the pass and count it once.
    rival.findChild("Body")->transform().setLocalPosition({0, 30, 0});
    frames(2);
    EXPECT_EQ(events.nearMisses.size(), 1u) << "only the trigger left in reach: the car is passed";
    EXPECT_TRUE(player().currentTrafficCarNameRight.empty());
}

// ---- The rescue truck ----------------------------------------------------------------------------------

TEST_F(Mission, TheTruckCarriesTheCarForThirtySecondsThenGoesAhead) {
    startRun(2);
    holdCar(kFast);
    SceneObject& truck = createObject("Truck(Clone)");
    truck.transform().setPosition({4, 0.5, 80});
    truck.addComponent<PhysicsBody>()->isKinematic = true;
    auto* truckCar = truck.addComponent<vehicle::CarController>();
    // The truck's controller is disabled and cannot be controlled, so a later canControl of true
    // can only come from the pickup. It also keeps the truck from driving off and changing the
    // positions checked at the end.
    truckCar->setEnabled(false);
    truckCar->canControl = false;
    SceneObject& cube = createObject("LoadingArea", &truck);
    cube.setTag("TruckInternalCube");
    // A world position: the area hangs on the truck 20 m behind, but its volume surrounds the
    // player, so the entry is reported without moving either.
    cube.transform().setPosition(player().transform().position());
    auto* area = cube.addComponent<BoxCollider>();
    area->isTrigger = true;
    area->size = {3, 3, 6};

    LogCapture log;
    frames(2);
    ASSERT_TRUE(log.contains("OnTriggerEnter Turck Internal"));
    EXPECT_TRUE(truckCar->canControl);
    // The pickup raises the truck's top speed to 400, and the drop at the end cuts it to 20.
    EXPECT_EQ(truckCar->tuning.maxSpeed, 400);
    EXPECT_EQ(player().rescueTruck.get(), &truck);
    // The truck scripts put the car inside the truck.
    player().object().setParent(&truck);

    // 29.9 s are 1495 frames. Even with a frame already used since the entry this stays under 30
    // s, and the next 10 frames pass it.
    seconds(29.9);
    EXPECT_FALSE(log.contains("30sec"));
    seconds(0.2);
    EXPECT_TRUE(log.contains("30sec"));
    EXPECT_FALSE(truckCar->canControl);
    EXPECT_EQ(truckCar->tuning.maxSpeed, 20);
    // The car is set free at the top of the hierarchy again, so it does not travel with the truck
    // when that is moved ahead.
    EXPECT_EQ(player().object().parent(), nullptr);
    const Vec3 at = truck.transform().position();
    // Only z changes: the truck keeps its own x and height and is set down 500 m ahead of the car,
    // wherever the car is by then.
    EXPECT_EQ(at.x, 4);
    EXPECT_EQ(at.y, 0.5);
    EXPECT_NEAR(at.z, player().transform().position().z + 500, 1e-9);
}

}  // namespace

}  // namespace levelplay
