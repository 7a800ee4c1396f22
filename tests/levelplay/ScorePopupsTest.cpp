// The HUD's near-miss popups: a ring of ten, placed by side, fading in game time.

#include "levelplay/ScorePopups.h"
#include "levelplay/LevelplayFixture.h"
#include "levelplay/ResultsRig.h"
#include "platform/prefs.h"

namespace levelplay {
using namespace engine;

namespace {

// Drives the near-miss popups through the same PlayerHandler call for each near miss and reads
// back what the player would see. SetUp starts a run, builds a canvas child with one template text
// and gives ScorePopups a frame to make its ten copies. The tests then find the popup just used
// through lastPopup. Alpha is the measure of visibility: 0 waiting, 1 shown, close to 0 once
// faded.
class NearMissPopups : public LevelplayTest {
protected:
    ScorePopups* displayer = nullptr;

    void SetUp() override {
        LevelplayTest::SetUp();
        startRun(2);
        SceneObject& root = createObject("NearMissPopups", find("KX_GameplayCanvas"));
        root.addComponent<RectTransform>();
        Text& popup = addText(root, "Popup", "+100");
        // This becomes restingPosition, the point the side offsets are added to: a left popup
        // lands at (0 - 175, 120).
        popup.object().getComponent<RectTransform>()->anchoredPosition = {0, 120};
        displayer = root.addComponent<ScorePopups>();
        frames(1);
    }
    // The index must be 0 to 9; nothing is checked here.
    Text& popup(int i) { return *displayer->scoreTexts[static_cast<size_t>(i)]; }
    void nearMiss(int score, Side side) { PlayerHandler::nearMiss(&player(), score, side); }
};

}  // namespace

TEST_F(NearMissPopups, TenCopiesOfTheTemplateWaitInvisible) {
    EXPECT_FALSE(displayer->scoreText->object().activeSelf()) << "the template itself is hidden";
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(displayer->scoreTexts[static_cast<size_t>(i)]);
        EXPECT_TRUE(popup(i).object().activeInHierarchy());
        EXPECT_EQ(popup(i).color.a, 0);
        EXPECT_NE(&popup(i), displayer->scoreText.get());
    }
    EXPECT_EQ(displayer->restingPosition, Vec2(0, 120));
}

TEST_F(NearMissPopups, TheEleventhNearMissReusesThePopupOfTheFirst) {
    std::vector<Text*> used;
    for (int score = 1; score <= 11; ++score) {
        nearMiss(score, Side::Center);
        used.push_back(&popup(displayer->lastPopup));
        EXPECT_EQ(used.back()->text, "+" + std::to_string(score));
    }
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) EXPECT_NE(used[static_cast<size_t>(i)], used[static_cast<size_t>(j)]);
    // The eleventh near miss wraps round the ring of ten, so its "+11" overwrites the "+1" in the
    // first popup.
    EXPECT_EQ(used[10], used[0]);
    EXPECT_EQ(used[0]->text, "+11");
}

TEST_F(NearMissPopups, APopupShowsOnItsSideAndStaysVisibleForItsLifeTime) {
    struct Case {
        Side side;
        int score;
        double x;
    };
    const Case cases[] = {{Side::Left, 100, -175}, {Side::Right, 200, 175}, {Side::Center, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        nearMiss(c.score, c.side);
        Text& shown = popup(displayer->lastPopup);
        frames(1);
        EXPECT_EQ(shown.text, "+" + std::to_string(c.score)) << "a reward of 0 still shows";
        EXPECT_EQ(shown.object().getComponent<RectTransform>()->anchoredPosition, Vec2(c.x, 120));
        EXPECT_EQ(shown.color.a, 1);
        // A frame is 0.02 s, so 1 + 45 frames make 0.92 s, still inside the second; the next 30
        // bring it to 1.52 s.
        frames(45);
        EXPECT_EQ(shown.color.a, 1) << "within its second";
        frames(30);
        EXPECT_LT(shown.color.a, 0.05) << "faded after it";
    }
}

TEST_F(NearMissPopups, AnUnknownSideShowsNothingAndAPauseHoldsThePopup) {
    nearMiss(100, static_cast<Side>(7));
    EXPECT_EQ(displayer->lastPopup, 0);
    EXPECT_EQ(displayer->timer, 0);

    nearMiss(100, Side::Left);
    Text& shown = popup(displayer->lastPopup);
    Time::setTimeScale(0);
    // 200 frames would be 4 s of game time, far beyond the popup's life, but at scale 0 none of it
    // counts.
    frames(200);
    EXPECT_EQ(shown.color.a, 1);
    Time::setTimeScale(1);
    frames(100);
    EXPECT_LT(shown.color.a, 0.05);
}

TEST_F(NearMissPopups, ThePopupSoundFollowsTheSoundSetting) {
    for (int soundz : {0, 1}) {
        SCOPED_TRACE("soundz " + std::to_string(soundz));
        Prefs::setInt("soundz", soundz);
        // Cleared so that a source found below can only come from this pass's near miss.
        displayer->nearMissSound = nullptr;
        nearMiss(100, Side::Right);
        AudioSource* sound = displayer->nearMissSound.get();
        // The setting reads inverted: 0 plays the sound, 1 silences it.
        if (soundz != 0) {
            EXPECT_EQ(sound, nullptr);
            continue;
        }
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_TRUE(sound->ignoreListenerPause);
        EXPECT_FALSE(sound->loop);
        frames(150);
        EXPECT_FALSE(displayer->nearMissSound) << "removed once the clip has played";
    }
}

}  // namespace levelplay
