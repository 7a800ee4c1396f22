// The level list's challenge field: a code typed or pasted there starts its level from its
// seed behind the loading overlay, with or without its run's ghost as this machine keeps
// it; a code that cannot be driven says why; typing never presses the menu's buttons.

#include "menus/ChallengeEntry.h"
#include "menus/MenuFixture.h"
#include "platform/host.h"
#include "shell/ChallengeCode.h"
#include "shell/MenuFocus.h"

namespace menus {
using namespace engine;

namespace {

class ChallengeField : public MenuTest {
protected:
    void SetUp() override {
        openMenu();
        ASSERT_TRUE(click("MainMenu/PlayButton"));
        engine.runFrames(2);
        ASSERT_EQ(panelsUp(), "Levels");
    }
    void TearDown() override { shell::Challenge::runIsKept = nullptr; }
    static ChallengeEntry& field() { return *findObjectOfType<ChallengeEntry>(); }
    static std::string status() { return field().status->text; }
    void type(const std::string& text) {
        ScriptedInput::typeText(text);
        engine.runFrame();
    }
    /// Clicks the field, types `text` and presses Return.
    void enter(const std::string& text) {
        ASSERT_TRUE(click("Levels/Challenge/Field"));
        ASSERT_TRUE(field().isTyping());
        type(text);
        tap(Key::Return);
    }
    static std::string codeOf(int level, uint64_t seed, const std::string& build = shell::Challenge::buildTag()) {
        return shell::Challenge{level, seed, build}.code();
    }
    /// Runs until the level is in, or `frames` ran; the level's build index, -1 when none came.
    int levelAfter(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.runFrame();
            if (Scenes::activeIndex() != 0) return Scenes::activeIndex();
        }
        return -1;
    }
};

}  // namespace

TEST_F(ChallengeField, ACodeStartsItsLevelFromItsSeedBehindTheLoadingOverlay) {
    bool asked = false;
    shell::Challenge::runIsKept = [&](const shell::Challenge& c) {
        asked = true;
        return c.seed == 4242;
    };
    enter(codeOf(1, 4242));
    EXPECT_FALSE(field().isTyping()) << "Return drives and ends the typing";
    EXPECT_TRUE(asked);
    EXPECT_NE(status().find("ghost of its run"), std::string::npos) << status();
    EXPECT_EQ(panelsUp(), "Levels") << "the player reads what starts first";
    ASSERT_EQ(levelAfter(60 * 8), 1);
    EXPECT_EQ(Scenes::startSeed(), std::optional<uint64_t>(4242)) << "the challenge's traffic";
    EXPECT_EQ(Prefs::getInt("lvldesc"), 1);
}

TEST_F(ChallengeField, WithoutItsRunHereTheChallengeSaysItHasNoGhost) {
    // Lower case, spaces and a line break, as a code pasted from a chat arrives.
    std::string code = codeOf(1, 99);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Host::shareText("", " " + code + "\n");  // headless, shared text is the clipboard
    ASSERT_TRUE(click("Levels/Challenge/Field"));
    ScriptedInput::keyDown(Key::LeftControl);
    tap(Key::V);
    ScriptedInput::keyUp(Key::LeftControl);
    engine.runFrame();
    EXPECT_EQ(field().code(), codeOf(1, 99)) << "pasted, cleaned and upper case";
    ASSERT_TRUE(click("Levels/Challenge/DriveButton"));
    EXPECT_NE(status().find("no ghost"), std::string::npos) << status();
    ASSERT_EQ(levelAfter(60 * 8), 1);
    EXPECT_EQ(Scenes::startSeed(), std::optional<uint64_t>(99));
}

TEST_F(ChallengeField, ACodeThatCannotBeDrivenSaysWhyAndStartsNothing) {
    struct Case {
        const char* what;
        std::string code;
        const char* says;
    };
    std::string mistyped = codeOf(1, 4242);
    mistyped.back() = mistyped.back() == 'A' ? 'B' : 'A';
    const Case cases[] = {
        {"empty", "", "Type or paste a challenge code first"},
        {"not a code", "HELLO", "is not a challenge code"},
        {"mistyped", mistyped, "is mistyped"},
        {"another build", codeOf(1, 4242, "0BADF00D"), "was made on build 0BADF00D"},
        {"a level not built", codeOf(13, 4242), "which this build does not have"},
        {"a locked level", codeOf(2, 4242), "Level 2 is still locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field().stopTyping();
        ASSERT_TRUE(click("Levels/Challenge/Field"));
        while (!field().code().empty()) tap(Key::Backspace);
        type(c.code);
        tap(Key::Return);
        EXPECT_NE(status().find(c.says), std::string::npos) << status();
        EXPECT_EQ(levelAfter(60 * 4), -1);
        EXPECT_EQ(panelsUp(), "Levels");
    }
}

TEST_F(ChallengeField, TypingTakesTheKeysFromTheMenu) {
    auto* focus = findObjectOfType<shell::MenuFocus>();
    tap(Key::DownArrow);  // the keyboard focus is on a level button
    ASSERT_NE(focus->focused(), nullptr);
    ASSERT_TRUE(click("Levels/Challenge/Field"));
    EXPECT_EQ(focus->focused(), nullptr) << "no button shows the focus while typing";
    // Letters, digits, Space, an arrow and Backspace: none moves or presses a button.
    type("1 x");
    tap(Key::Space);
    tap(Key::DownArrow);
    EXPECT_EQ(focus->focused(), nullptr);
    EXPECT_EQ(field().code(), "1X");
    tap(Key::Backspace);
    EXPECT_EQ(field().code(), "1");
    // Escape ends the typing but does not take the player back to the main menu.
    tap(Key::Escape);
    EXPECT_FALSE(field().isTyping());
    EXPECT_EQ(panelsUp(), "Levels");
    // Once typing is over the keys are the menu's again.
    tap(Key::Escape);
    EXPECT_EQ(panelsUp(), "MainMenu");
}

TEST(ChallengeEntryText, TheFieldKeepsLettersDigitsAndDashesUpToItsLength) {
    EXPECT_EQ(ChallengeEntry::cleaned("", " 1-5-3ad1f1c1-k\r\n"), "1-5-3AD1F1C1-K");
    EXPECT_EQ(ChallengeEntry::cleaned("1-", "é5_!"), "1-5");
    EXPECT_EQ(ChallengeEntry::cleaned("", std::string(40, 'a')).size(), ChallengeEntry::kMaxLength);
}

}  // namespace menus
