// The results panels and the pause menu as the levels ship them: the panels' rows come in
// top to bottom with the run's figures, their buttons reach the panel's operations, and
// in a level the HUD's pause button opens the pause menu, whose resume button closes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/LevelRules.h"
#include "levelplay/SlideInAnimation.h"
#include "levelplay/ScorePopups.h"
#include "levelplay/GameOverPanel.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/MissionCompletePanel.h"
#include "levelplay/PauseMenu.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "support/TempPrefs.h"

using namespace engine;

namespace {

// Two tests copy a panel out of its template with no level around it, feed it a hand-filled run
// through the static reports of PlayerHandler, and step frames until the last row has slid in.
// After that they read the row order, the texts and the button bindings from the copy. The third
// test loads a shipped level and presses the buttons themselves. googletest builds a new fixture
// for each test, and the engine, declared after the preferences, is built after them and torn down
// before them.
class ResultsTemplates : public ::testing::Test {
protected:
    ResultsTemplates() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};

    /// A finished run's handler that takes no part in the frame.
    levelplay::PlayerHandler& run() {
        // The object is switched off before the handler is added, so the handler never sits on an
        // active object. It serves as a bag of figures for the panel to read.
        SceneObject& car = createObject("Playercar1(Clone)");
        car.setActive(false);
        auto* p = car.addComponent<levelplay::PlayerHandler>();
        // The figures are picked to show how they are formatted: 840.7 must read "840", so the
        // score is cut rather than rounded to 841, and 2.345 must read "2.35".
        p->score = 840.7;
        p->distance = 2.345;
        p->nearMisses = 3;
        p->nearMissMoney = 300;  // paid as they happened, at 100 each
        // Equal to the near-miss money, so the game-over total is 300 and the mission total is 300
        // plus the level's reward.
        p->moneyBanked = 300;
        // A tie at one decimal: the panel is expected to show "4.2", which is what rounding half
        // to even gives.
        p->highSpeedTotal = 4.25;
        // Zero on purpose: the row for it must still slide in and take its place in the order.
        p->oppositeDirectionTotal = 0;
        return *p;
    }

    /// Runs until the last row has ended and returns the rows in the order they ended.
    std::vector<std::string> playRows(SceneObject& panel, const char* lastRow) {
        std::vector<levelplay::SlideInAnimation*> rows;
        panel.getComponentsInChildren(rows, true);
        std::vector<std::string> order;
        // The row must exist under Content/Card and carry a SlideInAnimation, because the pointer
        // is used straight away in the loop below.
        levelplay::SlideInAnimation* last = panel.findChild(std::string("Content/Card/") + lastRow)
                                            ->getComponent<levelplay::SlideInAnimation>();
        // The frame cap keeps a row that never ends from hanging the test; the order then comes
        // back without it and the caller's comparison fails.
        for (int i = 0; i < 3000 && !last->endedAnimation; ++i) {
            engine.runFrame();
            // Each name is recorded once, in the first frame its row is seen ended. Rows that end
            // in the same frame keep the order in which they were collected.
            for (auto* row : rows)
                if (row->endedAnimation && std::find(order.begin(), order.end(), row->name()) == order.end())
                    order.emplace_back(row->name());
        }
        return order;
    }
    // ASSERT macros need a function returning void, so a missing object is reported with EXPECT
    // and an empty string is returned, which lets the remaining checks run.
    static std::string text(SceneObject& panel, const std::string& path) {
        SceneObject* o = panel.findChild("Content/Card/" + path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<Text>()->text : "";
    }
    // Returns a reference into the button's own binding list, so it must not be used after the
    // panel is destroyed. Further bindings on the same button are not looked at.
    static const UiBinding& binding(SceneObject& panel, const std::string& button) {
        return panel.findChild("Content/Card/Buttons/" + button)->getComponent<Button>()->onClick.bindings.at(0);
    }
};

}  // namespace

TEST_F(ResultsTemplates, TheGameOverPanelShowsTheRunRowByRow) {
    SceneObject* panel = instantiate(TemplateRef{"templates/KX_Gameover Canvas"});
    ASSERT_NE(panel, nullptr);
    engine.runFrame();
    SceneObject* body = panel->findChild("Content");
    ASSERT_FALSE(body->activeSelf()) << "hidden during play";

    // The reason is a static, separate from the run, and is set before the death is reported so
    // that it is there when the panel opens.
    levelplay::PlayerHandler::reasonOfGameOver = "Time is up";
    levelplay::PlayerHandler::playerDied(&run());
    // Waiting for "Buttons", the last to arrive, means the texts are read after the rows above
    // have finished.
    const auto order = playRows(*panel, "Buttons");
    EXPECT_EQ(order, (std::vector<std::string>{"ScoreRow", "DistanceRow", "NearMissRow", "OverspeedRow", "OppositeRow",
                                               "TotalRow", "Buttons"}));
    EXPECT_TRUE(body->activeSelf());
    EXPECT_EQ(text(*panel, "ReasonOfGameOver"), "Time is up");
    EXPECT_EQ(text(*panel, "ScoreRow/Value"), "840");
    EXPECT_EQ(text(*panel, "DistanceRow/Value"), "2.35");
    EXPECT_EQ(text(*panel, "OverspeedRow/Value"), "4.2");
    // Only what the run was paid shows as money, so the money shown adds up to the total.
    for (const char* unpaid : {"DistanceRow", "OverspeedRow", "OppositeRow"}) {
        SCOPED_TRACE(unpaid);
        EXPECT_FALSE(panel->findChild("Content/Card/" + std::string(unpaid) + "/Money")->activeSelf());
        EXPECT_FALSE(panel->findChild("Content/Card/" + std::string(unpaid) + "/Coin")->activeSelf());
        EXPECT_TRUE(panel->findChild("Content/Card/" + std::string(unpaid) + "/Value")->activeSelf());
    }
    EXPECT_EQ(text(*panel, "NearMissRow/Money"), "300");
    EXPECT_EQ(text(*panel, "TotalRow/Money"), "300");

    // The bindings are read instead of pressed, so the test neither restarts a game nor leaves for
    // the main menu.
    const struct {
        const char* button;
        const char* operation;
    } buttons[] = {{"MainMenuButton", "MainMenu"}, {"RestartButton", "RestartGame"}};
    for (const auto& c : buttons) {
        const UiBinding& b = binding(*panel, c.button);
        // The target must be this copy's root, not the template the copy was made from.
        EXPECT_EQ(b.target.get(), panel);
        EXPECT_EQ(b.component, "GameOverPanel");
        EXPECT_EQ(b.operation, c.operation);
    }
}

TEST_F(ResultsTemplates, TheMissionCompletePanelEndsOnTheRewardAndOffersTheNextLevel) {
    SceneObject* panel = instantiate(TemplateRef{"templates/KX_MissionComp Canvas"});
    ASSERT_NE(panel, nullptr);
    engine.runFrame();
    levelplay::PlayerHandler::missionCompleted(&run());
    const auto order = playRows(*panel, "Buttons");
    ASSERT_GE(order.size(), 2u);
    // Counted from the end, since this test does not fix which rows come before the reward.
    EXPECT_EQ(order[order.size() - 3], "RewardRow");
    EXPECT_EQ(order[order.size() - 2], "TotalRow") << "the total of what the run banked, the reward included";
    EXPECT_EQ(order.back(), "Buttons");
    // Compared with the active rules instead of a literal, so changing the level's reward does not
    // break the test.
    EXPECT_EQ(text(*panel, "RewardRow/Money"), std::to_string(kit::activeLevelRules().levelReward));
    // A repeated report opens the panel again without wiping the numbers that counted up.
    levelplay::PlayerHandler::missionCompleted(&run());
    // Another 90 frames give a wrongly restarted count time to show up as a changed number.
    engine.runFrames(90);
    EXPECT_EQ(text(*panel, "ScoreRow/Value"), "840");
    EXPECT_EQ(text(*panel, "NearMissRow/Money"), "300");
    EXPECT_EQ(text(*panel, "TotalRow/Money"), std::to_string(300 + kit::activeLevelRules().levelReward));

    const UiBinding& next = binding(*panel, "NextButton");
    EXPECT_EQ(next.target.get(), panel);
    EXPECT_EQ(next.operation, "NextMission");
}

TEST_F(ResultsTemplates, ALevelPausesFromItsHudAndResumesFromThePauseMenu) {
    ASSERT_TRUE(engine.loadScene(12));
    engine.runFrames(3);
    ASSERT_NE(find("KX_Gameover Canvas")->getComponent<levelplay::GameOverPanel>(), nullptr);
    ASSERT_NE(find("KX_MissionComp Canvas")->getComponent<levelplay::MissionCompletePanel>(), nullptr);
    ASSERT_NE(levelplay::ScorePopups::instance(), nullptr);
    levelplay::PauseMenu* menu = findObjectOfType<levelplay::PauseMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->pausedMenu->activeSelf());

    // No frame runs between the press and the checks, so the pause has to take hold within the
    // press itself.
    find("KX_GameplayCanvas")->findChild("PauseButton")->getComponent<Button>()->press();
    EXPECT_TRUE(levelplay::LevelFlow::instance()->paused);
    EXPECT_TRUE(menu->pausedMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    // Pressed while the time scale is 0: resuming must not depend on game time moving on.
    menu->pausedButtons->findChild("ResumeButton")->getComponent<Button>()->press();
    EXPECT_FALSE(levelplay::LevelFlow::instance()->paused);
    EXPECT_FALSE(menu->pausedMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
}
