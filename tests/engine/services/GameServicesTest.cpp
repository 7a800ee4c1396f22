// The stand-in game-services client: sign-in that succeeds or fails by its settings, answers
// that come on a later frame, reports refused while signed out or for unknown ids, and
// achievements and scores kept in the saved game's file across a restart.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/GameServicesSystem.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace engine {
namespace {

// Each test makes a call on GameServices, steps the engine through fixed frames until the answer
// is due, then checks what the callback captured. The fixture's helpers wrap that cycle: signIn()
// configures, initialises and authenticates in that order, outcome() also insists that nothing is
// answered inside the call, and achievements() and scores() read back what was kept. The settings
// parser is tested at the end without an engine.
constexpr double kFrame = 1.0 / 60;

// The order of the ids matters, since the tests find "first", "second" and "third" at indexes 0, 1
// and 2 of the loaded list. The latency of 0.2 s is about 12 frames, well inside the 30 that the
// helpers run.
GameServicesSettings account(bool signInSucceeds = true) {
    GameServicesSettings s;
    s.signInSucceeds = signInSucceeds;
    s.latency = 0.2;
    s.leaderboardId = "board";
    s.achievementIds = {"first", "second", "third"};
    s.stepsToUnlock = 5;
    return s;
}

class GameServicesTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is constructed first and destroyed last: the engine's
    // whole life falls inside that of the temporary preferences.
    testsupport::TempPrefs prefs;
    Engine engine;

    void runSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient a hair under a whole number does
        // not lose one: 0.5 s gives 30 frames and 0.3 s gives 18.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }
    /// Configures the account, initialises and signs in; the sign-in's outcome.
    bool signIn(const GameServicesSettings& s = account()) {
        GameServices::configure(s);
        GameServices::initialize();
        std::optional<bool> result;
        // The callback writes to a local by reference, so the answer has to arrive during the
        // frames run below, before this function returns.
        GameServices::authenticate([&](bool ok) { result = ok; });
        runSeconds(0.5);
        EXPECT_TRUE(result.has_value());
        // A missing answer also reads as false, which is why the check above records it as a
        // failure of its own. Otherwise a test that expects a refusal would pass on silence.
        return result.value_or(false);
    }
    /// Runs until `call`'s outcome arrives and returns it.
    bool outcome(const std::function<void(std::function<void(bool)>)>& call) {
        std::optional<bool> result;
        call([&](bool ok) { result = ok; });
        // Checked before any frame runs, so it holds for refusals as well as successes: even a
        // call that fails at once must not call back from within itself.
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        runSeconds(0.5);
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }
    std::vector<AchievementStatus> achievements() {
        std::vector<AchievementStatus> out;
        bool ok = false;
        GameServices::loadAchievements([&](bool success, std::vector<AchievementStatus> list) {
            ok = success;
            out = std::move(list);
        });
        runSeconds(0.5);
        EXPECT_TRUE(ok);
        return out;
    }
    std::vector<LeaderboardEntry> scores(int limit = 10) {
        std::vector<LeaderboardEntry> out;
        // The success flag is ignored here, so a failed load would look like an empty board. Use
        // this after a sign-in that has been asserted.
        GameServices::loadScores("board", limit, [&](bool, std::vector<LeaderboardEntry> list) { out = std::move(list); });
        runSeconds(0.5);
        return out;
    }
};

TEST_F(GameServicesTest, SignInFollowsTheSettingAndAnswersAfterTheLatency) {
    GameServices::configure(account());
    GameServices::initialize();
    std::optional<bool> result;
    GameServices::authenticate([&](bool ok) { result = ok; });
    // One frame is about 0.017 s, far short of the 0.2 s latency. The 18 frames that follow bring
    // the total to about 0.32 s.
    engine.runFrame(kFrame);
    EXPECT_FALSE(result.has_value()) << "the client answers only once its latency has passed";
    runSeconds(0.3);
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(GameServices::isSignedIn());
}

TEST_F(GameServicesTest, AFailingSignInLeavesThePlayerSignedOutAndRefusesReports) {
    // Created before the sign-in so that the failure is logged while the capture exists.
    LogCapture log;
    EXPECT_FALSE(signIn(account(false)));
    EXPECT_FALSE(GameServices::isSignedIn());
    EXPECT_TRUE(log.contains("Sign-in failed"));
    // The id is known and 100 is a complete report, which leaves the missing sign-in as the reason
    // for the refusal.
    EXPECT_FALSE(outcome([](auto done) { GameServices::reportProgress("first", 100, done); }));
    EXPECT_FALSE(outcome([](auto done) { GameServices::reportScore(10, "board", done); }));
    // Starts as true so that only a callback reporting failure can turn it false; an answer that
    // never came would fail the check.
    bool listed = true;
    GameServices::loadAchievements([&](bool ok, std::vector<AchievementStatus>) { listed = ok; });
    runSeconds(0.5);
    EXPECT_FALSE(listed);
}

TEST_F(GameServicesTest, CallsBeforeInitialisingFail) {
    GameServices::configure(account());
    // The settings would let this sign-in succeed, so the failure comes from the skipped
    // initialize().
    EXPECT_FALSE(outcome([](auto done) { GameServices::authenticate(done); }));
    EXPECT_FALSE(GameServices::isSignedIn());
}

TEST_F(GameServicesTest, UnknownIdsAndBadValuesAreRefused) {
    ASSERT_TRUE(signIn());
    EXPECT_FALSE(outcome([](auto done) { GameServices::reportProgress("nobody", 100, done); }));
    // This id and the one in the next call are valid, so the refusal is down to the value: not a
    // number here, zero steps there.
    EXPECT_FALSE(outcome([](auto done) { GameServices::reportProgress("first", std::nan(""), done); }));
    EXPECT_FALSE(outcome([](auto done) { GameServices::incrementAchievement("first", 0, done); }));
    EXPECT_FALSE(outcome([](auto done) { GameServices::reportScore(5, "other board", done); }));
    for (const AchievementStatus& a : achievements()) EXPECT_FALSE(a.unlocked) << a.id;
    EXPECT_TRUE(scores().empty());
}

TEST_F(GameServicesTest, AnUnlockKeepsItsTimeAndOutlivesARestart) {
    ASSERT_TRUE(signIn());
    // An ordinary game value stored beside the client's tables, to show after the reopen that
    // neither disturbs the other.
    Prefs::setInt("Currency", 1234);
    // Whole seconds, so an unlock in the same second equals this value; the comparison below
    // therefore allows equality.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    EXPECT_TRUE(outcome([](auto done) { GameServices::reportProgress("second", 100, done); }));
    EXPECT_TRUE(outcome([](auto done) { GameServices::reportProgress("third", 99.9, done); }))
        << "progress short of complete is accepted and changes nothing";
    const int64_t unlockedAt = achievements().at(1).unlockedAt;
    EXPECT_GE(unlockedAt, before);
    // Reporting it again keeps the first unlock's time.
    EXPECT_TRUE(outcome([](auto done) { GameServices::reportProgress("second", 100, done); }));

    // Nothing signs in again after this, yet achievements() still expects its load to succeed, so
    // the signed-in state must outlast the reopen as well.
    prefs.reopen();
    EXPECT_EQ(Prefs::getInt("Currency"), 1234) << "the saved game with the client's tables is still ours";
    std::vector<AchievementStatus> list = achievements();
    // Asserted because the lines below index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "first");
    EXPECT_FALSE(list[0].unlocked);
    EXPECT_TRUE(list[1].unlocked);
    EXPECT_EQ(list[1].unlockedAt, unlockedAt);
    EXPECT_FALSE(list[2].unlocked);
}

TEST_F(GameServicesTest, IncrementsUnlockAtTheGoalAndStopCountingThere) {
    ASSERT_TRUE(signIn());
    EXPECT_TRUE(outcome([](auto done) { GameServices::incrementAchievement("first", 3, done); }));
    EXPECT_FALSE(achievements().at(0).unlocked);
    EXPECT_EQ(achievements().at(0).steps, 3);
    // Three steps are already counted, so a plain 32-bit sum would overflow. The count must end at
    // the goal of 5 instead.
    EXPECT_TRUE(outcome([](auto done) { GameServices::incrementAchievement("first", 2147483647, done); }));
    const AchievementStatus a = achievements().at(0);
    EXPECT_TRUE(a.unlocked);
    EXPECT_EQ(a.steps, 5);
}

TEST_F(GameServicesTest, ScoresAreListedNewestFirstUpToTheLimit) {
    ASSERT_TRUE(signIn());
    // The values are out of numeric order on purpose: newest first gives 120, 9000, 0, while
    // sorting by score would give 9000, 120, 0.
    for (int64_t score : {0, 9000, 120}) GameServices::reportScore(score, "board");
    runSeconds(0.5);
    std::vector<LeaderboardEntry> all = scores();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].score, 120);
    EXPECT_EQ(all[1].score, 9000);
    EXPECT_EQ(all[2].score, 0) << "a balance of 0 is a score like any other";
    ASSERT_EQ(scores(2).size(), 2u);
    prefs.reopen();
    EXPECT_EQ(scores().size(), 3u);
}

TEST(GameServicesSettingsTest, FaultsNameTheField) {
    struct Case {
        const char* section;
        const char* fault;  // "" when the section is good
    } cases[] = {
        {R"({"signInSucceeds": false, "latency": 1, "leaderboardId": "b", "achievementIds": ["a"]})", ""},
        {R"({"signInSucceeds": "yes"})", "field 'gameServices.signInSucceeds': expected true or false"},
        {R"({"latency": -1})", "field 'gameServices.latency'"},
        {R"({"achievementIds": ["a", 3]})", "field 'gameServices.achievementIds'"},
        {R"({"leaderboardId": ""})", "field 'gameServices.leaderboardId'"},
        {R"({"stepsToUnlock": 0})", "field 'gameServices.stepsToUnlock'"},
        {R"({"leaderbord": "b"})", "field 'gameServices.leaderbord': unknown field"},
        {R"([])", "field 'gameServices': expected an object"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so values parsed from one section cannot carry over to the
        // next.
        GameServicesSettings s;
        const std::string error = parseGameServicesSettings(nlohmann::json::parse(c.section), s);
        if (*c.fault == 0) {
            EXPECT_EQ(error, "") << c.section;
            EXPECT_FALSE(s.signInSucceeds);
            EXPECT_EQ(s.achievementIds, std::vector<std::string>{"a"});
        } else {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Cases that give just the field's path accept any explanation after it.
            EXPECT_EQ(error.rfind(c.fault, 0), 0u) << c.section << " gave " << error;
        }
    }
}

}  // namespace
}  // namespace engine
