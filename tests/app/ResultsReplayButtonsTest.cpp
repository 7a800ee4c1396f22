// The results panels' "save replay" and "watch replay" in a level run that keeps its replay.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/ChallengeCode.h"
#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/Replay.h"
#include "app/RunKeeper.h"
#include "app/RunSummary.h"
#include "levelplay/ReplayActions.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/ui.h"
#include "support/TempPrefs.h"

namespace app {
namespace {

/// A descendant by name, inactive ones too.
engine::SceneObject* descendant(engine::SceneObject& o, std::string_view name) {
    // The search is depth first and leaves out the starting object itself. A child's own name is
    // tried before its subtree, but a match deep under an earlier child wins over a later direct
    // child. With no match anywhere it returns null, which callers have to check.
    for (engine::SceneObject* c : o.children()) {
        if (c->name() == name) return c;
        if (engine::SceneObject* found = descendant(*c, name)) return found;
    }
    return nullptr;
}

/// Opens a results panel at a given frame and presses one of its buttons, as a finger would.
class PanelPresser : public engine::Component {
public:
    // The test's scene hook overwrites this right after adding the component, so one presser
    // serves either panel.
    const char* panel = "KX_Gameover Canvas";
    struct Press {
        int64_t frame;
        const char* button;
    };
    std::vector<Press> presses;
    // Buttons that could not be pressed when their frame came. The test expects this to stay
    // empty, so a button that isn't there fails by name instead of being silently skipped.
    std::vector<std::string> missing;
    void onFrame() override {
        // Counting up before the comparison makes the first call frame 1, so a press listed for
        // frame 120 happens in the 120th call.
        ++frame_;
        for (const Press& p : presses) {
            if (p.frame != frame_) continue;
            engine::SceneObject* canvas = engine::find(panel);
            engine::SceneObject* button = canvas ? descendant(*canvas, p.button) : nullptr;
            // The panel opens as a result opens it, and the finger lands on the button.
            for (engine::SceneObject* o = button; o && o != canvas; o = o->parent()) o->setActive(true);
            // The loop above stops short of the canvas, so under an inactive canvas the button
            // still counts as missing, as does one that was hidden again in answer to being
            // switched on.
            engine::Button* b = button && button->activeInHierarchy() ? button->getComponent<engine::Button>() : nullptr;
            if (!b) missing.emplace_back(p.button);
            else b->press();
        }
    }

private:
    int64_t frame_ = 0;
};

TEST(ResultsReplayButtons, SaveKeepsTheReplayAndWatchEndsTheRunWithItsReplay) {
    for (const char* panel : {"KX_Gameover Canvas", "KX_MissionComp Canvas"}) {
        // Declared outside the inner block so that the temporary folder is still there when the
        // saved replays are listed after the first engine has gone.
        testsupport::TempPrefs prefs;
        std::optional<Replay> watch;
        RunSummary summary;
        std::vector<std::string> missing;
        // Copies of what the panel showed. The scene's objects go with the engine at the end of
        // the inner block, so the texts must be taken out before that.
        std::string label, challenge;
        {
            registerGameComponents();
            engine::EngineConfig config;
            config.seed = 4;
            config.sound = false;
            engine::Engine engine(config);
            PanelPresser* presser = nullptr;
            // The level's scene is loaded inside runLevel, so the presser can only be added once
            // the load is announced.
            const auto hook = engine::Scenes::loaded().subscribe([&](int) {
                presser = engine::createObject("Presser").addComponent<PanelPresser>();
                presser->panel = panel;
                // At 60 frames a second these are 2 s and 2.5 s into the run. The save comes first
                // because watching ends the run.
                presser->presses = {{120, "SaveReplayButton"}, {150, "WatchReplayButton"}};
            });
            LevelRunOptions options;
            options.level = 12;
            options.autopilot = true;
            // Far longer than the 2.5 s at which the watch button is pressed, so a run that ends
            // early can be told from one that ran its full time.
            options.seconds = 20;
            options.seed = 4;
            options.keepRuns = true;
            // Receives the replay when watching is asked for, and stays empty otherwise.
            options.watchAfter = &watch;
            EXPECT_EQ(runLevel(engine, options, summary), 0) << panel;
            // The hook holds references to this block's variables, so it must be gone before they
            // are; a later scene load would otherwise write through dangling references.
            engine::Scenes::loaded().unsubscribe(hook);
            missing = presser->missing;
            engine::SceneObject* canvas = engine::find(panel);
            engine::SceneObject* text = canvas ? descendant(*canvas, "SaveReplayButton") : nullptr;
            if (text && text->childCount() > 0)
                if (auto* t = text->child(0)->getComponent<engine::Text>()) label = t->text;
            engine::SceneObject* code = canvas ? descendant(*canvas, "ChallengeCode") : nullptr;
            // Read only while the label is really visible, so a hidden challenge code leaves the
            // string empty and fails the comparison below.
            if (auto* t = code && code->activeInHierarchy() ? code->getComponent<engine::Text>() : nullptr) challenge = t->text;
        }
        EXPECT_TRUE(missing.empty()) << panel << " lacks " << (missing.empty() ? "" : missing.front());
        EXPECT_EQ(label, "REPLAY SAVED") << panel;
        EXPECT_EQ(challenge, "CHALLENGE " + (Challenge{12, 4, Challenge::buildTag()}.code())) << panel;
        // 150 frames are 2.5 s; the tolerance of 0.05 s allows three frames either way.
        EXPECT_NEAR(summary.gameSeconds, 150 / 60.0, 0.05) << panel << ": watching ended the run";
        ASSERT_TRUE(watch) << panel;
        EXPECT_EQ(watch->frames, 150) << panel;

        int saved = 0;
        for (const auto& e : std::filesystem::directory_iterator(replaysFolder())) {
            const std::string name = e.path().filename().string();
            // A run that keeps its replays also writes its last and best ones under the same level
            // prefix. Leaving those two out counts only what the save button wrote.
            if (name.starts_with("level-12-") && !name.ends_with("-last.hwr") && !name.ends_with("-best.hwr")) {
                std::string error;
                EXPECT_TRUE(Replay::read(e.path().string(), error)) << error;
                ++saved;
            }
        }
        EXPECT_EQ(saved, 1) << panel << ": the saved replay is in the replays folder";

        // The replay to watch is the run's: played back it comes to the same figures.
        registerGameComponents();
        engine::EngineConfig config;
        // The playback starts from the seed stored in the replay, and the run's options carry
        // nothing but the replay.
        config.seed = watch->seed;
        config.sound = false;
        engine::Engine engine(config);
        LevelRunOptions options;
        options.replay = &*watch;
        RunSummary played;
        EXPECT_EQ(runLevel(engine, options, played), 0);
        EXPECT_EQ(played.toJson(), summary.toJson()) << panel;
    }
}

TEST(ResultsReplayButtons, AButtonNobodyAnswersIsHidden) {
    struct Case {
        bool saveAnswered, watchAnswered;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        registerGameComponents();
        testsupport::TempPrefs prefs;
        engine::EngineConfig config;
        config.sound = false;
        engine::Engine engine(config);
        ASSERT_TRUE(engine.loadScene(12));
        // The subscriber does nothing: having one at all is what makes the button show. It is
        // added before the panel is opened below.
        if (c.saveAnswered) levelplay::ReplayActions::saveRequested.subscribe([] {});
        if (c.watchAnswered) levelplay::ReplayActions::watchRequested.subscribe([] {});
        for (const char* panel : {"KX_Gameover Canvas", "KX_MissionComp Canvas"}) {
            engine::SceneObject* canvas = engine::find(panel);
            ASSERT_TRUE(canvas) << panel;
            engine::SceneObject* row = descendant(*canvas, "ReplayButtons");
            ASSERT_TRUE(row) << panel;
            // The row is switched on along with everything above it, so finding it inactive
            // afterwards means it hid itself in response.
            for (engine::SceneObject* o = row; o; o = o->parent()) o->setActive(true);
            // One answered button is enough to keep the row; it goes only when neither is
            // answered.
            EXPECT_EQ(row->activeSelf(), c.saveAnswered || c.watchAnswered) << panel;
            EXPECT_EQ(descendant(*row, "SaveReplayButton")->activeSelf(), c.saveAnswered) << panel;
            EXPECT_EQ(descendant(*row, "WatchReplayButton")->activeSelf(), c.watchAnswered) << panel;
        }
    }
}

TEST(ResultsReplayButtons, PressingTheChallengeCodeCopiesItWithANotice) {
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.sound = false;
    engine::Engine engine(config);
    ASSERT_TRUE(engine.loadScene(12));
    const std::string code = Challenge{12, 77, Challenge::buildTag()}.code();
    // Set before the panels are opened, so that the label has a code to show when it becomes
    // active.
    levelplay::ReplayActions::challengeCode = code;
    for (const char* panel : {"KX_Gameover Canvas", "KX_MissionComp Canvas"}) {
        SCOPED_TRACE(panel);
        engine::SceneObject* canvas = engine::find(panel);
        ASSERT_TRUE(canvas);
        engine::SceneObject* label = descendant(*canvas, "ChallengeCode");
        ASSERT_TRUE(label);
        for (engine::SceneObject* o = label; o; o = o->parent()) o->setActive(true);
        auto* button = label->getComponent<engine::Button>();
        auto* text = label->getComponent<engine::Text>();
        ASSERT_TRUE(button && text);
        EXPECT_EQ(text->text, "CHALLENGE " + code);
        // Puts another text in place first. Without it the second panel would pass on the code
        // that the first one had left there.
        engine::Host::shareText("", "something else");
        button->press();
        EXPECT_EQ(engine::Host::lastSharedText(), code) << "the code alone, ready to be entered";
        EXPECT_EQ(text->text, "CODE COPIED");
        // 180 frames, three seconds at 60 a second, which outlasts the notice.
        engine.runFrames(60 * 3);
        EXPECT_EQ(text->text, "CHALLENGE " + code) << "the notice goes and the code is back";
        canvas->setActive(false);
    }
    // The code is shared by the whole program, so it is cleared rather than left for the next
    // test.
    levelplay::ReplayActions::challengeCode = std::string();
}

}  // namespace
}  // namespace app
