// Keys and pad buttons press an on-screen button only while it is shown, from the frame
// after it appears, and only while nothing is drawn over it; a pad button held since before
// counts only once let go and pressed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/ControlBindings.h"
#include "levelplay/ButtonShortcut.h"
#include "support/TempPrefs.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"

namespace levelplay {
using namespace engine;

namespace {

// Buttons are built in code and driven through scripted input one frame at a time, and every
// onClick adds to one counter, so a test reads the outcome as a number of clicks. button() leaves
// the button shown for one frame already, and tap() spreads a press over two frames. Tests that
// use a pad attach it first and release and detach it at the end.
class ButtonShortcutTest : public ::testing::Test {
protected:
    ButtonShortcutTest() { app::registerGameComponents(); }
    // Declared before the engine, so it is built first and outlives it.
    testsupport::TempPrefs prefs;
    Engine engine{EngineConfig{}};
    int clicks = 0;

    ButtonShortcut& button(const char* name) {
        SceneObject& o = createObject(name);
        o.addComponent<RectTransform>();
        o.addComponent<Image>();
        Button* b = o.addComponent<Button>();
        b->onClick.addListener([this](const MessageArg&) { ++clicks; });
        auto* shortcut = o.addComponent<ButtonShortcut>();
        shortcut->keys = {Key::Escape, Key::P};
        shortcut->padButtons = {PadButton::Start};
        // A button answers only from the frame after it appears; this frame uses that up, so a tap
        // straight after button() counts.
        engine.runFrame();
        return *shortcut;
    }
    // Down and up fall in separate frames, so two taps in a row are two presses, not one long one.
    void tap(Key key) {
        ScriptedInput::keyDown(key);
        engine.runFrame();
        ScriptedInput::keyUp(key);
        engine.runFrame();
    }
};

}  // namespace

TEST_F(ButtonShortcutTest, AButtonWithAnActionAnswersThePlayersBindingOfIt) {
    kit::ControlBindings::setKeys(kit::ControlAction::Pause, {Key::Tab});
    ButtonShortcut& pause = button("Pause");
    // Set after button() has already run a frame, so the action has to take effect on a shortcut
    // that is already live.
    pause.action = "Pause";
    tap(Key::Escape);
    EXPECT_EQ(clicks, 0) << "the scene's own keys give way to the binding";
    tap(Key::Tab);
    EXPECT_EQ(clicks, 1);
    ScriptedInput::attachPad();
    // A frame with the pad attached and Start still up makes the next line a fresh press rather
    // than a button held from before.
    engine.runFrame();
    ScriptedInput::padButton(PadButton::Start, true);
    engine.runFrame();
    EXPECT_EQ(clicks, 2) << "the default pad button of the action";
    ScriptedInput::padButton(PadButton::Start, false);
    ScriptedInput::detachPad();
}

TEST_F(ButtonShortcutTest, AMisspeltActionFailsTheSceneNamingTheField) {
    const std::filesystem::path file = prefs.folder() / "shortcut.json";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the scene is loaded from it.
    std::ofstream(file) << R"({"objects": [{"name": "Pause", "components": [
        {"type": "ButtonShortcut", "keys": ["P"], "action": "Pauze"}]}]})";
    LogCapture log;
    EXPECT_FALSE(engine.loadSceneFile(std::filesystem::relative(file, HIGHWAY_CONTENT_DIR).string()));
    EXPECT_TRUE(log.contains("no such action \"Pauze\"")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(log.contains("'action'"));
}

TEST_F(ButtonShortcutTest, EachOfItsKeysPressesTheShownButtonOncePerPress) {
    button("Pause");
    tap(Key::Escape);
    EXPECT_EQ(clicks, 1);
    tap(Key::P);
    EXPECT_EQ(clicks, 2);
    ScriptedInput::keyDown(Key::P);
    // Thirty frames with the key down may add only one click, from 2 to 3.
    engine.runFrames(30);
    ScriptedInput::keyUp(Key::P);
    engine.runFrame();
    EXPECT_EQ(clicks, 3) << "holding a key is one press";
    tap(Key::Return);
    EXPECT_EQ(clicks, 3) << "not one of its keys";
}

TEST_F(ButtonShortcutTest, AHiddenButtonOrOneShownByThePressItselfIsNotPressed) {
    // The key that opens a menu must not also answer it: something that runs earlier in
    // the frame shows the button when the key goes down, as a pause does.
    struct Opener : Component {
        SceneObject* target = nullptr;
        void onFrame() override {
            if (target && Input::getKeyDown(Key::Escape)) target->setActive(true);
        }
    };
    // Made before the button, because the case depends on its onFrame running earlier in the frame
    // than the shortcut.
    Opener* opener = createObject("Opener").addComponent<Opener>();
    ButtonShortcut& shortcut = button("Resume");
    shortcut.object().setActive(false);
    tap(Key::P);
    EXPECT_EQ(clicks, 0) << "hidden";

    opener->target = &shortcut.object();
    // In the first of the two frames Escape shows the button and must not press it. In the second
    // the key is up, so by the next tap the button has been on screen long enough to answer.
    tap(Key::Escape);
    ASSERT_TRUE(shortcut.object().activeSelf());
    EXPECT_EQ(clicks, 0) << "shown by this very press";
    tap(Key::Escape);
    EXPECT_EQ(clicks, 1) << "the next press answers it";
}

TEST_F(ButtonShortcutTest, APadButtonCountsOnItsWayDownNotWhileHeldFromBefore) {
    ASSERT_TRUE(ScriptedInput::attachPad());
    ButtonShortcut& shortcut = button("Retry");
    shortcut.object().setActive(false);
    ScriptedInput::padButton(PadButton::Start, true);
    // Start goes down while the button is hidden, so when it appears the pad button is already
    // held.
    engine.runFrames(2);
    shortcut.object().setActive(true);  // appears while Start is held
    engine.runFrames(5);
    EXPECT_EQ(clicks, 0) << "held since before the button appeared";
    ScriptedInput::padButton(PadButton::Start, false);
    engine.runFrames(2);
    ScriptedInput::padButton(PadButton::Start, true);
    engine.runFrames(2);
    EXPECT_EQ(clicks, 1);
    ScriptedInput::padButton(PadButton::Start, false);
    engine.runFrame();
    ScriptedInput::detachPad();
}

TEST_F(ButtonShortcutTest, AButtonUnderAPanelOrAFullScreenAdTakesNoKey) {
    // The return type is spelled out because a plain lambda would deduce a value and try to copy
    // the object.
    auto canvas = [](const char* name, int order) -> SceneObject& {
        SceneObject& c = createObject(name);
        c.addComponent<Canvas>()->sortingOrder = order;
        return c;
    };
    SceneObject& hud = canvas("Hud", 0);
    ButtonShortcut& pause = button("Pause");
    pause.object().setParent(&hud);
    SceneObject& panel = canvas("Offer", 6);
    SceneObject& backdrop = createObject("Backdrop", &panel);
    auto* rect = backdrop.addComponent<RectTransform>();
    // Anchors at opposite corners and no extra size stretch the backdrop over the whole panel, so
    // it covers the button wherever that lies.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    backdrop.addComponent<Image>();
    engine.runFrame();
    tap(Key::Escape);
    EXPECT_EQ(clicks, 0) << "the offer drawn over it takes the key";
    panel.setActive(false);
    tap(Key::Escape);
    EXPECT_EQ(clicks, 1) << "uncovered, it answers";

    AdSettings s = AdNetworks::settings();
    s.enabled = true;
    // A certain fill, one fixed latency and no show failures take chance out of the ad, so the
    // frames run below are enough for it to load.
    s.primary.fillRate = 1;
    s.primary.minLatency = s.primary.maxLatency = 0.1;
    s.primary.showFailRate = 0;
    s.primary.available = true;
    AdNetworks::configure(s);
    const AdId ad = PrimaryAds::createInterstitial("unit", {});
    PrimaryAds::load(ad, AdRequestBuilder().build());
    engine.runFrames(20);
    PrimaryAds::show(ad);
    ASSERT_EQ(AdNetworks::fullScreenAd(), ShownAd::Interstitial);
    tap(Key::P);
    EXPECT_EQ(clicks, 1) << "a full-screen ad takes every key";
}

}  // namespace levelplay
