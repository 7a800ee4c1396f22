// The player's key and pad bindings: defaults until changed, stored by name so they hold
// across a restart, and a stored binding that cannot be read leaves the defaults in force
// and the saved game as it was.

#include <gtest/gtest.h>

#include "kit/ControlBindings.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempPrefs.h"

namespace kit {
namespace {
using engine::Key;
using engine::PadButton;

// Drives ControlBindings through real preferences and scripted input. Each test gets its own
// fixture, so bindings set in one do not reach another; prefs is declared before engine and is
// therefore made first and destroyed last. Tests that check storage change a binding, call restart
// and read it again, while the last one runs engine frames to move key state along.
class ControlBindingsTest : public ::testing::Test {
protected:
    testsupport::TempPrefs prefs;
    engine::Engine engine;

    // Both steps matter: reopening makes the store answer from what was saved, and forgetReads
    // makes ControlBindings ask it again instead of answering from an earlier read.
    void restart() {
        prefs.reopen();
        ControlBindings::forgetReads();
    }
};

TEST_F(ControlBindingsTest, EveryActionHasItsNameAndDefaults) {
    // Count sits after the last action, so a newly added action is checked here without touching
    // the test.
    for (int i = 0; i < static_cast<int>(ControlAction::Count); ++i) {
        const auto action = static_cast<ControlAction>(i);
        EXPECT_EQ(ControlBindings::fromName(ControlBindings::name(action)), action);
        EXPECT_FALSE(ControlBindings::keys(action).empty()) << ControlBindings::name(action);
        EXPECT_EQ(ControlBindings::keys(action), ControlBindings::defaultKeys(action));
    }
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), (std::vector<Key>{Key::W, Key::UpArrow}));
    // Count doubles as the answer for an unknown name, so callers must test for it before using
    // the result as an action.
    EXPECT_EQ(ControlBindings::fromName("Jump"), ControlAction::Count);
}

TEST_F(ControlBindingsTest, AChangedBindingIsStoredByNameAndOutlivesARestart) {
    ControlBindings::setKeys(ControlAction::Gas, {Key::I, Key::Alpha8});
    // An empty list is a stored choice, distinct from no stored value, which would give the
    // defaults.
    ControlBindings::setPadButtons(ControlAction::Nitro, {});
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), (std::vector<Key>{Key::I, Key::Alpha8}));
    restart();
    EXPECT_EQ(engine::Prefs::getString("KeyBinding_Gas"), "I Alpha8");
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), (std::vector<Key>{Key::I, Key::Alpha8}));
    EXPECT_TRUE(ControlBindings::padButtons(ControlAction::Nitro).empty()) << "an empty list unbinds";
    // Only the keys of Gas were changed, so its pad buttons must still be the default: the two
    // lists are stored apart.
    EXPECT_EQ(ControlBindings::padButtons(ControlAction::Gas), std::vector<PadButton>{PadButton::A});

    ControlBindings::resetAll();
    // Without this restart the check would not show that the reset reached the store.
    restart();
    EXPECT_EQ(ControlBindings::keys(ControlAction::Gas), ControlBindings::defaultKeys(ControlAction::Gas));
    EXPECT_EQ(ControlBindings::padButtons(ControlAction::Nitro), ControlBindings::defaultPadButtons(ControlAction::Nitro));
}

TEST_F(ControlBindingsTest, AnUnreadableBindingKeepsTheDefaultsAndTheStoredValue) {
    // One unknown name rejects the whole list; the binding does not shrink to the names that could
    // be read.
    engine::Prefs::setString("KeyBinding_Brake", "S Banana");
    // A number where text is expected is the other kind of unreadable value.
    engine::Prefs::setInt("PadBinding_Brake", 3);
    // The capture has to exist before the first read below, since that read is what logs the
    // message.
    engine::LogCapture log;
    EXPECT_EQ(ControlBindings::keys(ControlAction::Brake), ControlBindings::defaultKeys(ControlAction::Brake));
    EXPECT_EQ(ControlBindings::padButtons(ControlAction::Brake), ControlBindings::defaultPadButtons(ControlAction::Brake));
    EXPECT_TRUE(log.contains("\"KeyBinding_Brake\" holds \"S Banana\""));
    // Falling back must not write the defaults over the saved text.
    EXPECT_EQ(engine::Prefs::getString("KeyBinding_Brake"), "S Banana");
}

TEST_F(ControlBindingsTest, AnActionIsHeldByAnyOfItsKeys) {
    ControlBindings::setKeys(ControlAction::Horn, {Key::H, Key::J});
    // J is the second key in the list and H stays up, so a check of the first key alone would
    // fail.
    engine::ScriptedInput::keyDown(Key::J);
    engine.runFrame();
    EXPECT_TRUE(ControlBindings::held(ControlAction::Horn));
    EXPECT_FALSE(ControlBindings::held(ControlAction::Gas));
    engine::ScriptedInput::keyUp(Key::J);
    engine.runFrame();
    EXPECT_FALSE(ControlBindings::held(ControlAction::Horn));
}

}  // namespace
}  // namespace kit
