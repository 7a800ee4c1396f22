// The main menu's older panel set: one panel up at a time, a panel's own button closing
// it, the mode and scene choices, and the small helpers around them.

#include <array>

#include "menus/MenuFixture.h"
#include "platform/log.h"

namespace menus {
using namespace engine;

namespace {

// Builds the older panel set by hand: empty objects under the menu, hidden and registered in the
// set, so that the menu's operations have something to switch. Each test then calls a menu method
// and reads back which panels are active, in a string that is empty when none is. The order of the
// names must match the set's own indices, because a panel is registered by position but looked up
// by name. The menu has to be open first, as it owns both the set and the parent object.
class OlderPanels : public MenuTest {
protected:
    static constexpr const char* kNames[] = {"optionsMenu", "optionsMenu_PP", "carSelectionMenu",
                                             "modsSelectionMenu", "sceneSelectionMenu", "creditsMenu"};
    std::array<SceneObject*, OlderPanelSet::Count> panel{};

    void SetUp() override {
        openMenu();
        for (int p = 0; p < OlderPanelSet::Count; ++p) {
            panel[p] = &createObject(kNames[p], &menu().object());
            panel[p]->setActive(false);
            menu().olderPanels.panels[p] = panel[p];
        }
    }
    /// The older panels that are up, joined by spaces.
    std::string up() const {
        // Names come out in index order, so a result with two panels up would be the same
        // whichever was opened first.
        std::string names;
        for (const SceneObject* o : panel)
            if (o->activeSelf()) names += (names.empty() ? "" : " ") + std::string(o->name());
        return names;
    }
};

}  // namespace

// Only enableMenu closes a panel that is already up; nextToLevels in the same position leaves it
// open, which the two "own panel" rows keep apart.
TEST_F(OlderPanels, EachOperationLeavesOnePanelUpAndAPanelThatIsUpClosesOnItsOwnButton) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and get the menu
        // as an argument.
        void (*operation)(MainMenu&);
        const char* upBefore;  // the one panel up before, or nullptr for none
        const char* upAfter;
    };
    const Case cases[] = {
        {"EnableMenu opens", [](MainMenu& m) { m.enableMenu("creditsMenu"); }, "optionsMenu", "creditsMenu"},
        {"EnableMenu closes its own", [](MainMenu& m) { m.enableMenu("creditsMenu"); }, "creditsMenu", ""},
        {"EnableMenu from none", [](MainMenu& m) { m.enableMenu("carSelectionMenu"); }, nullptr, "carSelectionMenu"},
        {"NextToLevels", [](MainMenu& m) { m.nextToLevels(); }, "carSelectionMenu", "optionsMenu_PP"},
        {"NextToLevels when up", [](MainMenu& m) { m.nextToLevels(); }, "optionsMenu_PP", "optionsMenu_PP"},
        {"GoLevelsToSelectScenes", [](MainMenu& m) { m.goLevelsToSelectScenes(); }, "modsSelectionMenu",
         "sceneSelectionMenu"},
        {"SelectMode", [](MainMenu& m) { m.selectMode(3); }, "optionsMenu", "sceneSelectionMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left up; a null upBefore then simply starts with none.
        for (SceneObject* o : panel) o->setActive(false);
        if (c.upBefore) menu().olderPanels.showOnly(menu().olderPanels.named(c.upBefore));
        c.operation(menu());
        EXPECT_EQ(up(), c.upAfter);
    }
}

TEST_F(OlderPanels, TheModsPanelLogsAndAnUnknownNameChangesNothing) {
    LogCapture log;
    menu().enableMenu("modsSelectionMenu");
    EXPECT_TRUE(log.contains("AA"));
    EXPECT_EQ(up(), "modsSelectionMenu");
    // The name is looked up before anything is hidden, so a wrong one logs a line and leaves the
    // open panel alone.
    menu().enableMenu("Garage");
    EXPECT_EQ(up(), "modsSelectionMenu") << "not one of the set";
    EXPECT_TRUE(log.contains("is none of the menu's older panels"));
}

TEST_F(OlderPanels, SelectModeStoresTheModeAndSelectSceneTheCarOnShow) {
    LogCapture log;
    menu().selectMode(2);
    EXPECT_EQ(Prefs::getInt("SelectedModeIndex"), 2);
    EXPECT_TRUE(log.contains("_modeIndex 2"));
    garage().positiveCarIndex();
    garage().positiveCarIndex();
    // Two steps forward put car 2 on show. Resetting the stored index to 0 means that the 2 found
    // afterwards can only come from selectScene, and its argument 7 must not end up there.
    Prefs::setInt("SelectedPlayerCarIndex", 0);
    menu().selectScene(7);
    EXPECT_EQ(Prefs::getInt("SelectedPlayerCarIndex"), 2) << "the car on show, whatever the level";
}

TEST_F(OlderPanels, ImpCallAndMyCodeTouchOnlyWhatTheyName) {
    SceneObject& page = *panel[OlderPanelSet::OptionsPP];
    std::array<SceneObject*, 4> child{};
    for (int i = 0; i < 4; ++i) {
        child[i] = &createObject("Child" + std::to_string(i), &page);
        // Child 2 starts hidden and the rest visible, the reverse of what impCall should leave for
        // children 2 and 3, so both changes can be seen.
        child[i]->setActive(i != 2);
    }
    menu().impCall();
    EXPECT_TRUE(child[2]->activeSelf());
    EXPECT_FALSE(child[3]->activeSelf());
    EXPECT_TRUE(child[0]->activeSelf() && child[1]->activeSelf());

    SceneObject& bar = createObject("Top Bar", &menu().object());
    SceneObject& other = createObject("Bottom Bar", &menu().object());
    // Called first with a name it does not act on, to show that the argument is compared and not
    // used to find an object to hide.
    menu().myCode("Bottom Bar");
    EXPECT_TRUE(other.activeSelf()) << "only the top bar is hidden";
    menu().myCode("Top Bar");
    EXPECT_FALSE(bar.activeSelf());
}

}  // namespace menus
