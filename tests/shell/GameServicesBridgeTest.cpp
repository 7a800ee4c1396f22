// The game's side of game services: the client signs in when it is created, the bridge
// submits the balance and reports the set achievement flags in order, calls made while the
// sign-in runs wait for it, and the screens list what the client holds.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "shell/GameServicesBridge.h"
#include "shell/GameServicesClient.h"
#include "shell/GameServicesScreen.h"
#include "ShellFixture.h"

namespace shell {
namespace {
using namespace engine;

// Runs the client and the bridge frame by frame in a headless engine and judges them by the exact
// lines they log and the text their screens show. The fixture sets a sign-in outcome and a
// latency, puts both components on one object and advances time in fixed steps. A typical test
// stores its preferences, runs one second so that the sign-in settles, clears the log of the
// opening submission and only then acts. The preferences, the log and the client's static state
// link the tests to the code they exercise.
constexpr double kFrame = 1.0 / 60;

class GameServicesBridgeTest : public ShellTest {
protected:
    LogCapture log;

    // Rounds to the nearest whole frame, since the quotient may fall just below an integer and the
    // cast would then lose a frame: 1 s gives 60 frames, 0.1 s gives 6.
    void runSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }
    /// A menu with the client and the bridge, as a scene would carry them.
    GameServicesBridge& menu(bool signInSucceeds = true) {
        // Starts from the current settings so that only these two values change. They must be in
        // place before the client is added, because its creation starts the sign-in. The 0.2 s
        // latency is about 12 frames: long enough to observe the waiting state, well inside the
        // second that tests run.
        GameServicesSettings s = GameServices::settings();
        s.signInSucceeds = signInSucceeds;
        s.latency = 0.2;
        GameServices::configure(s);
        SceneObject& o = createObject("GameServices");
        o.addComponent<GameServicesClient>();
        return *o.addComponent<GameServicesBridge>();
    }
    /// The log's game-services reports, in order.
    std::vector<std::string> reports() const {
        // Selects by wording, so the line about dropped calls is left out. Keeping the log's order
        // lets a test compare the whole list and catch a missing, extra or swapped report.
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            if (line.find("unlocked") != std::string::npos || line.find("submitted") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static std::string unlocked(int n) {
        return "Game services: achievement \"" + GameServicesClient::achievementId(n) + "\" unlocked";
    }
    static std::string submitted(int score) {
        return "Game services: score " + std::to_string(score) + " submitted to \"" + GameServicesClient::leaderboardId() + "\"";
    }
    std::string screenText(const char* name) {
        SceneObject* screen = find(name);
        EXPECT_NE(screen, nullptr) << name;
        // EXPECT_NE does not end the function, so a missing screen must return here before the
        // pointer is used.
        if (!screen) return {};
        return screen->findChild("Card/List")->getComponent<Text>()->text;
    }
};

TEST_F(GameServicesBridgeTest, TheBalanceIsSubmittedOnceTheSignInHasSucceeded) {
    Prefs::setInt("Currency", 0);
    GameServicesBridge& bridge = menu();
    // No frame has run yet, so the sign-in is still pending.
    EXPECT_FALSE(GameServicesClient::signedIn);
    EXPECT_EQ(GameServicesBridge::instance.get().get(), &bridge);
    runSeconds(1);
    EXPECT_TRUE(GameServicesClient::signedIn);
    EXPECT_EQ(reports(), std::vector<std::string>{submitted(0)}) << "a balance of 0 is submitted as 0";
}

TEST_F(GameServicesBridgeTest, OpeningAchievementsReportsTheSetFlagsInOrderThenShowsTheScreen) {
    for (int n = 1; n <= 14; ++n) Prefs::setInt("Achievements_" + std::to_string(n), n == 3 || n == 14 ? 1 : 0);
    Prefs::setInt("Achievements_7", 2);  // only 1 counts as set
    Prefs::setInt("Currency", 500);
    GameServicesBridge& bridge = menu();
    runSeconds(1);
    // Drops the submission of 500 made after the sign-in, so the check below sees only what this
    // call reports.
    log.clear();
    bridge.showAchievements();
    EXPECT_EQ(GameServices::requestedScreen(), ServicesScreen::Achievements);
    EXPECT_EQ(reports(), (std::vector<std::string>{unlocked(3), unlocked(14)}));
    // Six frames are half the latency, so the list has been asked for but has not arrived.
    runSeconds(0.1);
    EXPECT_EQ(screenText("AchievementsScreen(Clone)"), "Loading...");
    runSeconds(1);
    const std::string rows = screenText("AchievementsScreen(Clone)");
    std::vector<std::string> lines;
    // Collects only rows that end in a line break; text after the last break would not be counted.
    for (size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(rows.substr(at, end - at));
    ASSERT_EQ(lines.size(), 14u) << rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Indexes start at zero, so 2 and 13 are achievements 3 and 14. The search is
        // case-sensitive, so "Locked" does not match inside "Unlocked".
        const bool set = i == 2 || i == 13;
        EXPECT_EQ(lines[i].find(set ? "Unlocked 2" : "Locked") != std::string::npos, true) << lines[i];
    }
    EXPECT_EQ(lines[2].rfind("3. Stunt Master", 0), 0u) << "titles come from the screen's template";
    // A second press leaves the one screen as it is; its close button removes it.
    bridge.showAchievements();
    std::vector<GameServicesScreen*> screens;
    findObjectsOfType(screens);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(GameServicesScreen::isShowing()) << "the menu under it leaves the keys alone";
    screens[0]->close();
    engine.runFrame(kFrame);
    EXPECT_EQ(find("AchievementsScreen(Clone)"), nullptr);
    EXPECT_FALSE(GameServicesScreen::isShowing());
}

TEST_F(GameServicesBridgeTest, TheMenuButtonOpensTheScreenWithoutReportingFlags) {
    Prefs::setInt("Achievements_2", 1);
    menu();
    runSeconds(1);
    log.clear();
    // Goes straight to the client and past the bridge, which is what reports the stored flags.
    // Achievement 2 is therefore set in the preferences but still listed as locked.
    GameServicesClient::showAchievementsUI();
    runSeconds(1);
    EXPECT_TRUE(reports().empty());
    EXPECT_NE(screenText("AchievementsScreen(Clone)").find("2. Rush Race won  -  Locked"), std::string::npos);
}

TEST_F(GameServicesBridgeTest, TheLeaderboardListsTheBalanceJustSubmittedFirst) {
    Prefs::setInt("Currency", 10000);
    GameServicesBridge& bridge = menu();
    runSeconds(1);
    Prefs::setInt("Currency", 7500);  // a purchase: the lower balance is submitted as it is
    bridge.showLeaderboards();
    runSeconds(1);
    const std::string rows = screenText("LeaderboardScreen(Clone)");
    // Searching backwards from position 0 tests for a prefix. The newest score leads although it
    // is lower, and the space after 7500 keeps a longer number from matching.
    EXPECT_EQ(rows.rfind("1.  7500 ", 0), 0u) << rows;
    EXPECT_NE(rows.find("2.  10000 "), std::string::npos) << rows;
}

TEST_F(GameServicesBridgeTest, AFailedSignInDropsWhatWaitedAndTheScreenSaysSo) {
    GameServicesBridge& bridge = menu(false);
    // One frame is far short of the latency, so the call below arrives while the sign-in is still
    // running.
    engine.runFrame(kFrame);
    bridge.showAchievements();
    EXPECT_EQ(screenText("AchievementsScreen(Clone)"), "Signing in...");
    runSeconds(1);
    EXPECT_FALSE(GameServicesClient::signedIn);
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(log.contains("calls dropped, the sign-in failed"));
    EXPECT_EQ(screenText("AchievementsScreen(Clone)"), "Not signed in to game services");
}

TEST_F(GameServicesBridgeTest, UnlockAndIncrementReachTheFirstAchievement) {
    GameServicesBridge& bridge = menu();
    runSeconds(1);
    log.clear();
    // One call is enough to unlock. It comes before unlock() so that the later call meets an
    // achievement already unlocked.
    bridge.increment();
    EXPECT_EQ(reports(), std::vector<std::string>{unlocked(1)}) << "five steps are the shipped goal";
    log.clear();
    bridge.unlock();
    EXPECT_TRUE(reports().empty()) << "an unlocked achievement is not unlocked twice";
}

}  // namespace
}  // namespace shell
