// The driving HUD on a small canvas built in code: what its readouts show, how its badges
// slide, which panels each game mode shows, and how it follows the announced player.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "levelplay/DrivingHud.h"

namespace levelplay {
using namespace engine;
using Mode = LevelFlow::Mode;

namespace {

/// Raises the player's score every frame, so every refresh has something new to write.
struct ScoreTicker : Component {
    // Read through get() each frame, so a ticker whose player is not set yet or is gone does
    // nothing.
    Ref<PlayerHandler> player;
    void onFrame() override {
        if (PlayerHandler* p = player.get()) p->score += 1;
    }
};

engine::EngineConfig config(std::string contentDir, double frameTime) {
    engine::EngineConfig c;
    // Every runFrame() then advances game time by the same step, which lets seconds() turn a
    // duration into a frame count.
    c.fixedFrameTime = frameTime;
    c.contentDir = std::move(contentDir);
    return c;
}

// A canvas with a wired DrivingHud, a PlayerHandler that only holds numbers and, where a mode
// matters, a LevelFlow are all built in code. A test sets numbers on the handler, runs some game
// time and reads back texts, badge positions and active flags. The order matters: makeHud() comes
// before announcedPlayer(), because the HUD learns of a player only from the playerSpawned event,
// and only while it is enabled. Derived fixtures change the frame time or the content folder.
class HudTest : public ::testing::Test {
protected:
    // In the initialiser list frameTime means the parameter, so the engine, which is declared and
    // built first, gets the right step before the member of that name is set.
    explicit HudTest(std::string contentDir = HIGHWAY_CONTENT_DIR, double frameTime = 0.02)
        : engine(config(std::move(contentDir), frameTime)), frameTime(frameTime) {}
    // Inherited by the derived fixtures, so it runs once for each of their suites too and
    // registration has to bear being repeated.
    static void SetUpTestSuite() { app::registerGameComponents(); }

    engine::Engine engine;
    const double frameTime;
    DrivingHud* hud = nullptr;
    Image* comboBadge = nullptr;
    Image* highSpeedBadge = nullptr;
    Image* oppositeBadge = nullptr;
    Image* timePanel = nullptr;
    Slider* bomb = nullptr;

    /// A text under an image placed at `pos` on the canvas.
    Text* badge(SceneObject& canvas, const char* name, Vec2 pos, Image** image) {
        SceneObject& o = createObject(name, &canvas);
        auto* rt = o.addComponent<RectTransform>();
        // This is the badge's resting place; the tests expect it here when shown and 500 units to
        // its side when parked.
        rt->anchoredPosition = pos;
        rt->sizeDelta = {200, 60};
        *image = o.addComponent<Image>();
        SceneObject& label = createObject(std::string(name) + "Text", &o);
        label.addComponent<RectTransform>();
        return label.addComponent<Text>();
    }

    Text* plainText(SceneObject& canvas, const char* name) {
        SceneObject& o = createObject(name, &canvas);
        o.addComponent<RectTransform>();
        return o.addComponent<Text>();
    }

    /// The HUD is wired while inactive and then switched on, as a scene load does.
    void makeHud() {
        SceneObject& canvas = createObject("KX_GameplayCanvas");
        canvas.setActive(false);
        canvas.addComponent<Canvas>();
        hud = canvas.addComponent<DrivingHud>();
        hud->score = plainText(canvas, "Score");
        hud->speed = plainText(canvas, "Speed");
        hud->distance = plainText(canvas, "Distance");
        // A marker text: if it is still there later, the HUD has not written a distance.
        hud->distance->text = "untouched";
        hud->combo = badge(canvas, "Combo", {-400, 100}, &comboBadge);
        hud->highSpeed = badge(canvas, "HighSpeed", {400, 100}, &highSpeedBadge);
        hud->oppositeDirection = badge(canvas, "Opposite", {-400, 0}, &oppositeBadge);
        hud->timeLeft = badge(canvas, "TimePanel", {0, 300}, &timePanel);
        SceneObject& bar = createObject("BombBar", &canvas);
        bar.addComponent<RectTransform>()->anchoredPosition = {-400, -100};
        bomb = bar.addComponent<Slider>();
        hud->bombSlider = bomb;
        // Switching on is what starts the HUD, with all its references set. The combo test finds
        // its badge parked right after this, before any frame has run.
        canvas.setActive(true);
    }

    /// A handler that only holds numbers: it is built inactive so it measures nothing itself.
    PlayerHandler& makePlayer(const char* name = "Playercar1(Clone)") {
        SceneObject& o = createObject(name);
        o.setActive(false);
        return *o.addComponent<PlayerHandler>();
    }

    PlayerHandler& announcedPlayer() {
        PlayerHandler& p = makePlayer();
        // Only a HUD that is already subscribed hears this.
        PlayerHandler::playerSpawned(&p);
        return p;
    }

    LevelFlow& level(Mode mode) {
        SceneObject& o = createObject("GamePlay");
        auto* h = o.addComponent<LevelFlow>();
        h->run().mode = mode;  // after its creation, which picks the mode of the loaded level
        return *h;
    }

    void seconds(double s) {
        // Rounding keeps a quotient that falls just short of a whole number from losing a frame;
        // 0.1 s at 0.02 s a frame is 5 frames.
        for (int i = 0, n = static_cast<int>(std::lround(s / frameTime)); i < n; ++i) engine.runFrame();
    }

    static Vec2 at(Image* i) { return i->rectTransform()->anchoredPosition; }
};

TEST(HudTimeFormat, WritesWholeMinutesAndSecondsWithTwoDigits) {
    // Fractions are cut off, not rounded: 119.6 gives 119 whole seconds, so 01:59. Minutes run on
    // past the hour, as 3600 gives 60:00, and negative or NaN times show 00:00.
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {119.6, "01:59"}, {61, "01:01"}, {0.4, "00:00"}, {0, "00:00"},  {59.99, "00:59"},
        {60, "01:00"},    {211, "03:31"}, {3600, "60:00"}, {-0.3, "00:00"}, {std::nan(""), "00:00"},
    };
    for (const auto& c : cases) {
        char buf[16];
        DrivingHud::formatTimeLeft(c.seconds, buf, sizeof buf);
        EXPECT_STREQ(buf, c.shown) << c.seconds << " s";
    }
}

TEST(HudDistance, CountsDownFromTheLevelLengthAndUpInTheTwoWayLevel) {
    // Level 1 is 6 km long, so 1.25 km travelled leaves 4.75. Level 12 has no length here and
    // shows the 1.25 itself.
    const struct {
        int level;
        double lengthKm;  // 0: counts up
    } levels[] = {{1, 6},  {2, 10}, {3, 10}, {4, 10}, {5, 10},  {6, 15},
                  {7, 15}, {8, 20}, {9, 15}, {10, 15}, {11, 20}, {12, 0}};
    for (const auto& l : levels) {
        auto shown = DrivingHud::distanceShown(l.level, 1.25);
        ASSERT_TRUE(shown.has_value()) << "level " << l.level;
        EXPECT_DOUBLE_EQ(*shown, l.lengthKm > 0 ? l.lengthKm - 1.25 : 1.25) << "level " << l.level;
    }
    // The count goes below zero instead of stopping at the finish.
    EXPECT_DOUBLE_EQ(*DrivingHud::distanceShown(1, 6.5), -0.5) << "beyond the finish";
    // Numbers outside 1 to 12 are no level and give an empty result, which is what leaves the
    // readout's text alone.
    for (int scene : {-1, 0, 13}) EXPECT_FALSE(DrivingHud::distanceShown(scene, 1).has_value()) << scene;
}

TEST_F(HudTest, WritesTheAnnouncedPlayersNumbersEveryRefresh) {
    makeHud();
    PlayerHandler& p = makePlayer();
    // The fractions tell rounding from cutting off: 1234.6 shows 1235, 87.4 shows 87 and 3.26
    // shows 3.3, while the time of 119.6 is cut to 01:59.
    p.score = 1234.6;
    p.speed = 87.4;
    p.highSpeedCurrent = 3.26;
    p.oppositeDirectionCurrent = 0.04;
    p.timeLeft = 119.6;
    p.combo = 3;
    seconds(0.2);
    EXPECT_EQ(hud->score->text, "") << "nothing is written before a player is announced";

    PlayerHandler::playerSpawned(&p);
    // Longer than the 0.04 s between refreshes, so at least one refresh falls in it.
    seconds(0.1);
    EXPECT_EQ(hud->score->text, "1235");
    EXPECT_EQ(hud->speed->text, "87");
    EXPECT_EQ(hud->highSpeed->text, "3.3");
    EXPECT_EQ(hud->oppositeDirection->text, "0.0");
    EXPECT_EQ(hud->timeLeft->text, "01:59");
    EXPECT_EQ(hud->combo->text, "3");
    EXPECT_EQ(hud->distance->text, "untouched") << "outside the levels the distance keeps its text";

    // A new car takes over at once; a destroyed one leaves the last numbers standing.
    PlayerHandler& next = announcedPlayer();
    next.score = 7;
    seconds(0.1);
    EXPECT_EQ(hud->score->text, "7");
    destroy(&next.object());
    engine.runFrame();
    // Written by hand after the player is gone, so any further refresh that wrote a score would
    // replace it.
    hud->score->text = "last";
    seconds(0.1);
    EXPECT_EQ(hud->score->text, "last");
}

TEST_F(HudTest, ComboBadgeSlidesInFromTheSecondNearMissAndOutAtZero) {
    makeHud();
    const Vec2 place{-400, 100};  // where the scene puts it
    EXPECT_EQ(at(comboBadge), (Vec2{place.x - 500, place.y})) << "parked off screen from the start, never seen leaving";
    PlayerHandler& p = announcedPlayer();
    p.combo = 0;
    // Two seconds is ample for a slide to finish, so the positions checked are end positions, not
    // points on the way.
    seconds(2);
    EXPECT_NEAR(at(comboBadge).x, place.x - 500, 0.1) << "parked off screen";

    p.combo = 1;
    seconds(2);
    EXPECT_NEAR(at(comboBadge).x, place.x - 500, 0.1) << "one near miss is no combo yet";
    p.combo = 2;
    seconds(2);
    EXPECT_NEAR(at(comboBadge).x, place.x, 0.1) << "the second near miss shows the badge";
    p.combo = 0;
    seconds(2);
    EXPECT_NEAR(at(comboBadge).x, place.x - 500, 0.1);
}

TEST_F(HudTest, OverspeedOppositeLaneAndBombBadgesShowOnlyWhileTheyMeanSomething) {
    makeHud();
    level(Mode::Bomb);
    // The overspeed badge lies on the right and parks at x = 900; the other two lie on the left
    // and park at -900.
    const Vec2 high{400, 100}, opposite{-400, 0}, bar{-400, -100};  // where the scene puts them
    PlayerHandler& p = announcedPlayer();
    // The limit is exclusive: 0.1 s keeps a badge parked and 0.11 s shows it. The last row returns
    // to 0.1, so the badges must also slide out again. The bomb bar follows only the armed flag.
    const struct {
        double stretch;  // highSpeedCurrent and oppositeDirectionCurrent, s
        bool armed;
        bool shown;
    } cases[] = {{0, false, false}, {0.1, false, false}, {0.11, true, true}, {5, true, true}, {0.1, false, false}};
    for (const auto& c : cases) {
        p.highSpeedCurrent = p.oppositeDirectionCurrent = c.stretch;
        p.bombTriggered = c.armed;
        seconds(2);
        EXPECT_NEAR(at(highSpeedBadge).x, high.x + (c.shown ? 0 : 500), 0.1) << "overspeed " << c.stretch;
        EXPECT_NEAR(at(oppositeBadge).x, opposite.x - (c.shown ? 0 : 500), 0.1) << "opposite " << c.stretch;
        EXPECT_NEAR(bomb->getComponent<RectTransform>()->anchoredPosition.x, bar.x - (c.armed ? 0 : 500), 0.1)
            << "bomb armed " << c.armed;
    }
}

TEST_F(HudTest, BadgesStandStillWhileTheGameIsPaused) {
    makeHud();
    announcedPlayer();
    engine.runFrame();
    const Vec2 before = at(comboBadge);
    // The time scale is static and not part of this fixture, which is why the test sets it back to
    // 1 itself.
    Time::setTimeScale(0);
    for (int i = 0; i < 20; ++i) engine.runFrame();
    EXPECT_EQ(at(comboBadge), before);
    Time::setTimeScale(1);
}

TEST_F(HudTest, TimePanelOnlyInTimeAttackAndBombBarOnlyInBombMode) {
    makeHud();
    LevelFlow& flow = level(Mode::OneWay);
    PlayerHandler& p = announcedPlayer();
    p.bombHealth = 40;
    // Time attack comes first and last, so the panel must also return after having been hidden.
    const struct {
        Mode mode;
        bool panel, bar;
    } cases[] = {{Mode::TimeAttack, true, false},
                 {Mode::OneWay, false, false},
                 {Mode::Bomb, false, true},
                 {Mode::TwoWay, false, false},
                 {Mode::TimeAttack, true, false}};
    for (const auto& c : cases) {
        // Reset by hand before each mode: a value still at 1 shows the HUD left the slider alone,
        // while bomb mode turns a health of 40 into 0.4.
        bomb->setValue(1);
        flow.run().mode = c.mode;
        seconds(0.2);
        EXPECT_EQ(timePanel->object().activeSelf(), c.panel) << "mode " << static_cast<int>(c.mode);
        EXPECT_EQ(bomb->object().activeSelf(), c.bar) << "mode " << static_cast<int>(c.mode);
        EXPECT_DOUBLE_EQ(bomb->value(), c.bar ? 0.4 : 1) << "the bar shows the bomb's health in bomb mode only";
    }
}

TEST_F(HudTest, FollowsSpawnsOnlyWhileEnabled) {
    makeHud();
    // Compared as a difference, so other subscribers to the same event do not matter.
    const size_t before = PlayerHandler::playerSpawned.subscriberCount();
    hud->setEnabled(false);
    EXPECT_EQ(PlayerHandler::playerSpawned.subscriberCount(), before - 1);
    PlayerHandler& missed = announcedPlayer();
    EXPECT_FALSE(hud->player) << "a disabled HUD does not hear the spawn";

    hud->setEnabled(true);
    EXPECT_EQ(PlayerHandler::playerSpawned.subscriberCount(), before);
    // The same handler is announced a second time, and now the HUD takes it, which shows that
    // enabling restored a working subscription and not just the count.
    PlayerHandler::playerSpawned(&missed);
    EXPECT_EQ(hud->player.get(), &missed);
}

/// Short frames, so that two refreshes out of step would write in different frames.
class HudShortFrameTest : public HudTest {
protected:
    HudShortFrameTest() : HudTest(HIGHWAY_CONTENT_DIR, 0.005) {}
};

TEST_F(HudShortFrameTest, RunsOneRefreshAfterBeingSwitchedOffAndOn) {
    makeHud();
    PlayerHandler& p = announcedPlayer();
    // The score has to change every frame, because a refresh that wrote the same text again would
    // not be counted.
    createObject("Ticker").addComponent<ScoreTicker>()->player = &p;
    auto writesInOneSecond = [&] {
        int changes = 0;
        std::string last = hud->score->text;
        // 200 frames of 0.005 s make one second. A refresh every 0.04 s gives 25 writes, and one
        // that comes a frame late each time, every 0.045 s, gives 22.
        for (int i = 0; i < 200; ++i) {
            engine.runFrame();
            if (hud->score->text != last) ++changes, last = hud->score->text;
        }
        return changes;
    };
    // One write per 0.04 s, or a frame later as game time adds up; two refreshes would write
    // nearly twice as often.
    int writes = writesInOneSecond();
    EXPECT_TRUE(writes >= 20 && writes <= 25) << writes;
    // Switching off must end the running refresh. If it lived on, switching on would add a second
    // one and the count would go well above 25.
    hud->setEnabled(false);
    engine.runFrame();
    hud->setEnabled(true);
    writes = writesInOneSecond();
    EXPECT_TRUE(writes >= 20 && writes <= 25) << writes;
}

/// A content folder whose build scenes 0 to 12 are all one empty scene, so a test can stand
/// in any level.
class HudLevelTest : public HudTest {
protected:
    HudLevelTest() : HudTest(HIGHWAY_VEHICLE_FIXTURES "/levels") {}
};

TEST_F(HudLevelTest, DistanceReadoutCountsTheLevelsFinishDown) {
    // Level 7 is 15 km long, so 14.994 travelled leaves 0.006, shown as 0.01. In level 1, 6.001
    // leaves -0.001, which must read 0.00 without a minus sign, while 6.5 does show -0.50. Scene 0
    // is no level, so the marker text stays.
    const struct {
        int level;
        double travelledKm;
        const char* shown;
    } cases[] = {{1, 1.25, "4.75"},  {4, 0, "10.00"},  {7, 14.994, "0.01"}, {11, 3.5, "16.50"},
                 {12, 0, "0.00"},   {12, 2.3456, "2.35"}, {1, 6.5, "-0.50"}, {1, 6.001, "0.00"},
                 {0, 1, "untouched"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.loadScene(c.level));
        // Built anew for each case, after the load, so that the HUD belongs to the level just
        // entered and its distance starts from the marker text.
        makeHud();
        announcedPlayer().distance = c.travelledKm;
        seconds(0.1);
        EXPECT_EQ(hud->distance->text, c.shown) << "level " << c.level << ", " << c.travelledKm << " km";
    }
}

}  // namespace

}  // namespace levelplay
