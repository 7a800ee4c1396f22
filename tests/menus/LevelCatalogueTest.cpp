// The level list: the five texts of a level, the locks ("level_N"), levels this build does
// not have yet, and the level load that starts only once the overlay is full.

#include "menus/LevelTexts.h"
#include "menus/MenuFixture.h"

namespace menus {
using namespace engine;

class LevelListTest : public MenuTest {
protected:
    // `n` runs from 1 to 5, one for each text on the card.
    std::string label(int n) {
        return at("LevelsDescryption/Card/Descryption" + std::to_string(n))->getComponent<Text>()->text;
    }
    void open(int level) {
        menu().chain.showOnly(PanelChain::Levels);
        // `click` finds the button through its screen rectangle, so the panel needs a frame of
        // layout before it can be hit.
        engine.runFrame();  // laid out once shown
        ASSERT_TRUE(click("Levels/Level" + std::to_string(level) + "Button"));
    }
};

TEST_F(LevelListTest, ALevelButtonShowsItsFiveTextsAndBecomesTheChosenLevel) {
    openMenu();
    // No lock value is stored for level 10, so this also shows that the texts and the choice do
    // not wait for a level to be open.
    open(10);
    EXPECT_EQ(Prefs::getInt("lvldesc"), 10);
    EXPECT_EQ(label(1), "Level 10 : Police Escape");
    EXPECT_EQ(label(2), "");
    EXPECT_EQ(label(3), "* Distance  : 15km");
    EXPECT_EQ(label(4), "* Recommended Car : Car 10");
    EXPECT_EQ(label(5), "* Police car wants to chase your car in traffic /n* Avoid Chasing by high speed and cover "
                        "fifteen kilometer distance to win.")
        << "the literal /n stays on one line";
    EXPECT_EQ(at("LevelsDescryption/Card/Descryption5")->getComponent<Text>()->layoutLines().size(), 2u)
        << "wrapped at the panel's width, not broken at the /n";
    // Level 1 holds real line breaks, unlike the slash and n of level 10. The text is compared
    // character for character, so its spelling counts too.
    EXPECT_EQ(std::string(levelText(1).description),
              "* Dirve your car between lite traffic. \n* Cover six kilometer distance in three and half mints to "
              "win. \n* Avoid lite traffic.");
    // 0 and 13 are the nearest numbers on either side of levels 1 to 12. Outside that range each
    // text is a single space, never null, so callers can print it without checking.
    for (int outside : {0, 13, -1}) {
        const LevelText& blank = levelText(outside);
        for (const char* t : {blank.title, blank.timeOrHealth, blank.distance, blank.recommendedCar, blank.description})
            EXPECT_STREQ(t, " ") << outside;
    }
}

TEST_F(LevelListTest, PlayShowsOnlyForOpenLevelsThatThisBuildHas) {
    // Levels 1 and 12 are built; level 2 may not be yet, and then shows as coming soon even when open.
    openMenu();
    struct Case {
        int level;
        int lockValue;  // -1: leave the first-run value (0)
        bool play, comingSoon, locked;
    };
    // Asking the scene list lets the test hold whether or not level 2 is built.
    const bool twoBuilt = Scenes::exists(2);
    // All rows share one running menu and a stored lock stays stored, so level 12 has to be tried
    // without a value before it is tried with 1. In each row exactly one of play, coming soon and
    // locked is expected.
    const Case cases[] = {
        {1, -1, true, false, false},
        {12, -1, false, false, true},
        {12, 1, true, false, false},
        {2, 1, twoBuilt, !twoBuilt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " lock " + std::to_string(c.lockValue));
        // The lock is written before the level is opened, so the card is filled from the new
        // value.
        if (c.lockValue >= 0) Prefs::setInt("level_" + std::to_string(c.level), c.lockValue);
        open(c.level);
        engine.runFrame();
        EXPECT_EQ(isUp("LevelsDescryption/Card/PlayButton"), c.play);
        EXPECT_EQ(isUp("LevelsDescryption/Card/RecommendedCarButton"), c.play) << "no way round a lock";
        EXPECT_EQ(isUp("LevelsDescryption/Card/ComingSoon"), c.comingSoon);
        EXPECT_EQ(isUp("LevelsDescryption/Card/Locked"), c.locked);
        EXPECT_EQ(isUp("Levels/Level" + std::to_string(c.level) + "Button/ComingSoon"), false) << "the list is hidden now";
    }
}

TEST_F(LevelListTest, TheListMarksLockedLevelsAndLevelsToCome) {
    openMenu();
    menu().chain.showOnly(PanelChain::Levels);
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        const bool built = Scenes::exists(level);
        EXPECT_EQ(isUp("Levels/Level" + std::to_string(level) + "Button/ComingSoon"), !built);
        // A level that is not built shows only the coming-soon mark, even though it has no open
        // lock either. Level 1 needs no stored value to be open.
        EXPECT_EQ(isUp("Levels/Level" + std::to_string(level) + "Button/Locked"), built && level != 1);
    }
}

TEST_F(LevelListTest, TheLevelLoadWaitsForAFullOverlayAndNeverStartsALevelItCannot) {
    struct Case {
        int level;
        int lock;
        int loads;  // the scene that loads, -1 for none
    };
    // Finds the first level from 2 to 11 that is not built. It stays 0 when all of them are, and
    // the case for a missing level is then left out.
    int missing = 0;
    for (int level = 2; level <= 11 && !missing; ++level)
        if (!Scenes::exists(level)) missing = level;
    std::vector<Case> cases = {{1, 0, 1}, {12, 0, -1}, {12, 1, 12}};
    if (missing) cases.push_back({missing, 1, -1});
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The menu is loaded again for each case, since the one before may have ended inside a
        // level.
        openMenu();
        if (c.level != 1) Prefs::setInt("level_" + std::to_string(c.level), c.lock);
        Prefs::setInt("lvldesc", c.level);
        menu().chain.showOnly(PanelChain::Settings);
        menu().nextFromSettings();
        int loadedAt = -1, frames = 0, loaded = -1;
        // Subscribing after `openMenu` keeps the menu's own load out of the record. The handler
        // writes to locals by reference, so it has to be unsubscribed before this pass ends.
        const SubscriptionId id = Scenes::loaded().subscribe([&](int index) { loaded = index, loadedAt = frames; });
        // The limit of 240 frames lies well past the latest accepted load at frame 163, so -1
        // means that the load was refused and not merely late.
        for (; frames < 60 * 4 && loaded < 0; ++frames) engine.runFrame();
        Scenes::loaded().unsubscribe(id);
        EXPECT_EQ(loaded, c.loads);
        if (c.loads > 0) {
            EXPECT_GE(loadedAt, 101) << "never before the overlay is full";
            // One second is 60 frames, and two more are allowed as slack.
            EXPECT_LE(loadedAt, 101 + 62) << "at the first one-second poll after it";
        } else {
            EXPECT_EQ(Scenes::activeIndex(), 0);
            EXPECT_FALSE(isUp("LoadingScreenNew")) << "the overlay goes and the player is back on the list";
        }
    }
}

}  // namespace menus
