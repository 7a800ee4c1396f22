// The results panels: what they show of the run, what the mission-complete panel pays, and
// the rows that slide in one after another while their numbers count up.

#include "levelplay/GameOverPanel.h"
#include "levelplay/MissionCompletePanel.h"
#include "levelplay/LevelplayFixture.h"
#include "levelplay/ResultsRig.h"
#include "platform/audio.h"
#include "platform/prefs.h"

namespace levelplay {
using namespace engine;

namespace {

using SlideFrom = SlideInAnimation::SlideFrom;

// Checks the results panels by setting a run's figures on the player, ending the run and reading
// the panel's texts, the saved Currency and the sliding rows. Each test begins with startRun,
// because panelOn looks the canvas up by name and needs it in the scene. Panels opened by a lost
// or completed run are read only after waitForPanel has run enough frames, whereas the rate test
// calls show directly. The row tests need no panel component: they build rows with addRow and step
// frames until endedAnimation is set.
class ResultsPanels : public LevelplayTest {
protected:
    // Puts the panel component on the canvas and then points its texts at freshly built objects.
    // No frame runs in between, so the texts are wired before the panel's wait can end.
    template <class Panel>
    Panel& panelOn(const char* canvasName) {
        SceneObject* canvas = find(canvasName);
        EXPECT_NE(canvas, nullptr);
        auto* panel = canvas->addComponent<Panel>();
        buildResultTexts(*canvas, panel->texts);
        return *panel;
    }
    static std::string shown(const Ref<Text>& text) { return text->text; }
    /// The panels wait 1 s of real time; the fixture's frames are 0.02 s.
    void waitForPanel() { frames(51); }
};

// One run's raw statistics with the exact strings expected for them. The money strings hold for
// rates of 100, 10 and 20; the near-miss money does not depend on a rate.
struct RunFigures {
    double score, distance;
    int nearMisses;
    double overspeed, opposite;
    // Score is cut to a whole number, so 1234.9 gives 1234, while the others are rounded: 3.456 km
    // gives 3.46 and 5.26 s gives 5.3.
    const char *totalScore, *totalDistance, *totalNearMiss, *totalOverspeed, *totalOpposite;
    // Money is worked out from the raw statistic and then cut, not from the rounded text: 3.456 km
    // at 100 gives 345 rather than 346, and 0.96 s, shown as 1.0, gives 9 at 10 per second.
    const char *distanceMoney, *nearMissMoney, *overspeedMoney, *oppositeMoney;
};

// Money rates of 100 per km, 10 per second of overspeed and 20 per second in the opposite
// lanes. The near-miss money is what the run's near misses paid: 100 each here.
const RunFigures kRuns[] = {
    {1234.9, 3.456, 7, 12.34, 5.26, "1234", "3.46", "7", "12.3", "5.3", "345", "700", "123", "105"},
    {0, 0, 0, 0, 0, "0", "0.00", "0", "0.0", "0.0", "0", "0", "0", "0"},
    {99999.99, 12.004, 140, 0.96, 61.04, "99999", "12.00", "140", "1.0", "61.0", "1200", "14000", "9", "1220"},
};

void setFigures(PlayerHandler& p, const RunFigures& run) {
    p.score = run.score;
    p.distance = run.distance;
    p.nearMisses = run.nearMisses;
    // As the run paid it: 100 a near miss, and a stunt's 500 on top in the total.
    p.nearMissMoney = run.nearMisses * 100;
    // The extra 500 keeps the total apart from the near-miss money, even for the run with no near
    // misses: 0 against 500.
    p.moneyBanked = p.nearMissMoney + 500;
    p.highSpeedTotal = run.overspeed;
    p.oppositeDirectionTotal = run.opposite;
}

}  // namespace

TEST_F(ResultsPanels, ALostRunShowsItsFiguresAndWhatItBankedButPaysNothing) {
    for (const RunFigures& run : kRuns) {
        SCOPED_TRACE(run.totalScore);
        startRun(2);
        auto& panel = panelOn<GameOverPanel>("KX_Gameover Canvas");
        // A known starting balance, so that any payment by the panel would show in the last check
        // of the loop.
        Prefs::setInt("Currency", 2500);
        setFigures(player(), run);
        PlayerHandler::reasonOfGameOver = "Time is up";
        // The figures and the reason are set before the run is lost, so they are there whenever
        // the panel reads them.
        player().loseRun();

        // 45 frames of 0.02 s are 0.9 s, just short of the panel's delay.
        frames(45);
        EXPECT_FALSE(panel.texts.content->activeSelf()) << "the panel waits a second";
        waitForPanel();
        ASSERT_TRUE(panel.texts.content->activeSelf());
        EXPECT_EQ(find("ReasonOfGameOver")->getComponent<Text>()->text, "Time is up");
        EXPECT_EQ(shown(panel.texts.totalScore), run.totalScore);
        EXPECT_EQ(shown(panel.texts.totalDistance), run.totalDistance);
        EXPECT_EQ(shown(panel.texts.totalNearMiss), run.totalNearMiss);
        EXPECT_EQ(shown(panel.texts.totalOverspeed), run.totalOverspeed);
        EXPECT_EQ(shown(panel.texts.totalOppositeDirection), run.totalOpposite);
        // The game pays nothing for distance, overspeed or the opposite lanes: the kit's rates
        // are 0, so those rows show their statistic alone.
        for (const Ref<Text>* unpaid : {&panel.texts.totalDistanceMoney, &panel.texts.totalOverspeedMoney,
                                        &panel.texts.totalOppositeDirectionMoney}) {
            // The text must be empty and not "0", and its object must be hidden as well.
            EXPECT_EQ(shown(*unpaid), "");
            EXPECT_FALSE((*unpaid)->object().activeSelf()) << (*unpaid)->object().name();
        }
        EXPECT_EQ(shown(panel.texts.totalNearMissMoney), run.nearMissMoney);
        // With 7 near misses this is 7 * 100 + 500 = 1200; with none it is 500.
        EXPECT_EQ(shown(panel.texts.totalBanked), std::to_string(run.nearMisses * 100 + 500)) << "what the run paid";
        // The placeholder given by buildResultTexts is still there, which shows that the panel
        // never writes this text.
        EXPECT_EQ(shown(panel.texts.subTotalMoney), "untouched");
        EXPECT_EQ(Prefs::getInt("Currency"), 2500) << "the panel pays nothing itself";
    }
}

TEST_F(ResultsPanels, ARowWithARateShowsItsMoneyBesideItsCoinAndARateOfZeroHidesBoth) {
    startRun(2);
    auto& panel = panelOn<GameOverPanel>("KX_Gameover Canvas");
    // A row as the scenes lay it out: the statistic, a coin and the money.
    SceneObject& row = createObject("DistanceRow", panel.texts.content.get());
    SceneObject& coin = createObject("Coin", &row);
    // Replaces the text that panelOn wired, so that the money now has a coin as its sibling in the
    // same row.
    panel.texts.totalDistanceMoney = &addText(row, "Money");
    for (const RunFigures& run : kRuns) {
        SCOPED_TRACE(run.totalScore);
        setFigures(player(), run);
        // Fills the texts at once, without ending the run or waiting for the panel. The rates are
        // given in the order distance, overspeed, opposite lanes.
        panel.texts.show(&player(), ResultTexts::Rates{100, 10, 20});
        EXPECT_EQ(shown(panel.texts.totalDistanceMoney), run.distanceMoney);
        EXPECT_EQ(shown(panel.texts.totalNearMissMoney), run.nearMissMoney);
        EXPECT_EQ(shown(panel.texts.totalOverspeedMoney), run.overspeedMoney);
        EXPECT_EQ(shown(panel.texts.totalOppositeDirectionMoney), run.oppositeMoney);
        // Holds for the run of zeros too: a row with a rate shows "0" and keeps its coin. The rate
        // decides whether the money is visible, not the amount.
        EXPECT_TRUE(panel.texts.totalDistanceMoney->object().activeSelf());
        EXPECT_TRUE(coin.activeSelf());
    }
    // The player still has the figures of the last run, 12.004 km, so only the zero rate can hide
    // the distance money.
    panel.texts.show(&player(), ResultTexts::Rates{0, 10, 20});
    EXPECT_FALSE(panel.texts.totalDistanceMoney->object().activeSelf());
    EXPECT_FALSE(coin.activeSelf()) << "no coin beside a row that pays nothing";
    EXPECT_TRUE(panel.texts.totalOverspeedMoney->object().activeSelf());
    // Shown again with a rate, the row gets its money back.
    panel.texts.show(&player(), ResultTexts::Rates{100, 0, 0});
    EXPECT_TRUE(panel.texts.totalDistanceMoney->object().activeSelf());
    EXPECT_TRUE(coin.activeSelf());
    EXPECT_FALSE(panel.texts.totalOverspeedMoney->object().activeSelf());
}

TEST_F(ResultsPanels, TheMissionCompletePanelPaysTheLevelsRewardOnce) {
    struct Case {
        int level;
        int reward;
    };
    // The reward is not simply 1000 times the level: 9 pays the same as 8, 11 the same as 10, and
    // 12 pays nothing.
    const Case cases[] = {{1, 1000}, {2, 2000}, {8, 8000}, {9, 8000}, {10, 10000}, {11, 10000}, {12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startRun(c.level);
        auto& panel = panelOn<MissionCompletePanel>("KX_MissionComp Canvas");
        Prefs::setInt("Currency", 300);
        player().distance = 6.0;
        player().moneyBanked = 450;  // what the run's near misses and stunts paid on the way
        player().completeMission();
        waitForPanel();
        ASSERT_TRUE(panel.texts.content->activeSelf());
        EXPECT_EQ(shown(panel.texts.totalMoney), std::to_string(c.reward));
        EXPECT_EQ(shown(panel.texts.totalBanked), std::to_string(450 + c.reward)) << "the reward counts in the total";
        EXPECT_EQ(shown(panel.texts.totalDistance), "6.00");
        // Only the reward is added here. At level 2 the purse goes from 300 to 2300, while the
        // total shown is 2450 because it includes the 450 banked earlier.
        EXPECT_EQ(Prefs::getInt("Currency"), 300 + c.reward);

        // A second report of the same finish shows the panel again but pays nothing more.
        PlayerHandler::missionCompleted(&player());
        // Waiting the full delay again gives a second payment time to happen; at level 2 it would
        // make 4300.
        waitForPanel();
        EXPECT_EQ(Prefs::getInt("Currency"), 300 + c.reward);
    }
}

TEST_F(ResultsPanels, AFullPurseStaysFull) {
    startRun(10);
    panelOn<MissionCompletePanel>("KX_MissionComp Canvas");
    // Only 3647 below the largest 32-bit int, so level 10's reward of 10000 would overflow. The
    // balance must stop at the maximum instead of wrapping to a negative number.
    Prefs::setInt("Currency", 2147480000);
    player().completeMission();
    waitForPanel();
    EXPECT_EQ(Prefs::getInt("Currency"), 2147483647);
}

TEST_F(ResultsPanels, RowsWaitOffScreenUntilTheirPredecessorHasSlidInAndCounted) {
    startRun(2);
    SceneObject& panel = createObject("Panel");
    panel.addComponent<RectTransform>();
    SlideInAnimation& first = addRow(panel, "First", SlideFrom::Left, {0, 100}, "250");
    SlideInAnimation& second = addRow(panel, "Second", SlideFrom::Right, {20, 0}, "40");
    SlideInAnimation& buttons = addRow(panel, "Buttons", SlideFrom::Bottom, {0, -200});
    // The link is set on the row that waits and names the row it waits for, so the chain runs
    // first, second, buttons.
    second.playWhenThisEnds = &first;
    buttons.playWhenThisEnds = &second;
    // addRow gives the resting position before it activates the row, which then moves off screen
    // along one axis only. The start replaces that coordinate rather than shifting it: resting at
    // x 20, the second row still starts at 1000.
    EXPECT_EQ(first.rectTransform->anchoredPosition, Vec2(-1000, 100));
    EXPECT_EQ(second.rectTransform->anchoredPosition, Vec2(1000, 0));
    EXPECT_EQ(buttons.rectTransform->anchoredPosition, Vec2(0, -500));

    // The second row alone: its predecessor never started, so it never moves.
    second.animate();
    buttons.animate();
    frames(200);
    EXPECT_EQ(second.rectTransform->anchoredPosition, Vec2(1000, 0));
    EXPECT_FALSE(second.endedAnimation);

    Time::setTimeScale(0);  // as behind the results: everything below runs in real time
    // Starts the whole chain, including the two rows that were already told to animate and are
    // still waiting.
    ResultTexts::animate(panel);
    Text& firstNumber = *first.object().findChild("Number")->getComponent<Text>();
    // No frame has run since the start, so the number is reset at once and its final value never
    // flashes up first.
    EXPECT_EQ(firstNumber.text, "0");
    bool firstCounted = false, secondCounted = false;
    // The limit of 400 frames keeps a stuck chain from hanging the test; the assertion after the
    // loop then reports it.
    for (int i = 0; i < 400 && !buttons.endedAnimation; ++i) {
        engine.runFrame();
        // Checked only while the first row is unfinished, so the second may begin in the very
        // frame in which the first ends.
        if (!first.endedAnimation) {
            EXPECT_EQ(second.rectTransform->anchoredPosition, Vec2(1000, 0)) << "frame " << i;
            // One value strictly between start and end is enough to prove that the number passed
            // through steps.
            firstCounted = firstCounted || (firstNumber.text != "0" && firstNumber.text != "250");
        }
        if (!second.endedAnimation) {
            EXPECT_EQ(buttons.rectTransform->anchoredPosition, Vec2(0, -500)) << "frame " << i;
        }
        secondCounted = secondCounted || first.endedAnimation;
    }
    EXPECT_TRUE(firstCounted) << "the number counted up instead of jumping";
    EXPECT_TRUE(secondCounted);
    ASSERT_TRUE(buttons.endedAnimation) << "a row without a number ends when it has slid in";
    EXPECT_EQ(first.rectTransform->anchoredPosition, Vec2(0, 100));
    EXPECT_EQ(second.rectTransform->anchoredPosition, Vec2(20, 0));
    EXPECT_EQ(buttons.rectTransform->anchoredPosition, Vec2(0, -200));
    EXPECT_EQ(firstNumber.text, "250");
    // The row may switch itself off a frame after it sets endedAnimation, so one more frame runs
    // before the check.
    frames(1);
    EXPECT_FALSE(buttons.enabled()) << "a finished row switches itself off";
}

TEST_F(ResultsPanels, ANumberWithDecimalsCountsInItsOwnFormat) {
    // Two decimals, one decimal, a whole number, and text that cannot be counted. The last must
    // come back unchanged and must not keep its row from ending.
    const char* numbers[] = {"3.46", "12.3", "1234", "not a number"};
    startRun(2);
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        SceneObject& panel = createObject("Panel");
        SlideInAnimation& row = addRow(panel, "Row", SlideFrom::Top, {0, 0}, number);
        ResultTexts::animate(panel);
        for (int i = 0; i < 200 && !row.endedAnimation; ++i) engine.runFrame();
        ASSERT_TRUE(row.endedAnimation);
        EXPECT_EQ(row.object().findChild("Number")->getComponent<Text>()->text, number);
    }
}

TEST_F(ResultsPanels, SlideAndCountSoundsPlayOnlyWithSoundOn) {
    // The setting is inverted: 0 means sound on and 1 means muted.
    for (int soundz : {0, 1}) {
        SCOPED_TRACE("soundz " + std::to_string(soundz));
        startRun(2);
        Prefs::setInt("soundz", soundz);
        AudioListener::setPause(true);  // the frozen level behind the results
        SceneObject& panel = createObject("Panel");
        SlideInAnimation& row = addRow(panel, "Row", SlideFrom::Left, {0, 0}, "900");
        ResultTexts::animate(panel);
        frames(10);
        AudioSource* slide = row.slidingAudioSource.get();
        if (soundz != 0) {
            // When muted, no audio source is made at all, rather than a silent one.
            EXPECT_EQ(slide, nullptr);
        } else {
            ASSERT_NE(slide, nullptr);
            EXPECT_TRUE(slide->isPlaying()) << "sliding";
            // The listener is paused, so without this flag the sound would not be heard over the
            // results.
            EXPECT_TRUE(slide->ignoreListenerPause);
            EXPECT_TRUE(slide->object().isChildOf(*findWithTag("MainCamera")));
        }
        // Steps until the row has arrived and its number has begun to count, which is where one
        // sound hands over to the other.
        for (int i = 0; i < 200 && !row.object().findChild("Number")->getComponent<CountUpAnimation>()->actNow; ++i)
            engine.runFrame();
        frames(2);
        AudioSource* count = row.object().findChild("Number")->getComponent<CountUpAnimation>()->countingAudioSource.get();
        if (soundz != 0) {
            EXPECT_EQ(count, nullptr);
        } else {
            ASSERT_NE(count, nullptr);
            EXPECT_TRUE(count->isPlaying()) << "counting";
            EXPECT_FALSE(slide->isPlaying()) << "the slide sound stops when the row arrives";
        }
        for (int i = 0; i < 200 && !row.endedAnimation; ++i) engine.runFrame();
        // The source is null in the muted pass, so there is nothing to check there.
        if (count) {
            EXPECT_FALSE(count->isPlaying()) << "the counting sound stops with the count";
        }
    }
}

}  // namespace levelplay
