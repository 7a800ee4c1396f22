#pragma once
// The shipped main menu (scene 0) in a headless engine with a saved game of its own, past
// its splash and first loading, and ways to look at it: which panels are up, the menu's
// components, and clicks on its buttons by object path.

#include <gtest/gtest.h>

#include <string>

#include "app/ComponentRegistry.h"
#include "menus/BackNavigation.h"
#include "menus/Garage.h"
#include "menus/LevelCatalogue.h"
#include "menus/MainMenu.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "shell/SplashScreen.h"
#include "support/TempPrefs.h"

namespace menus {

class MenuTest : public ::testing::Test {
public:
    MenuTest() {
        app::registerGameComponents();
        // The menu's ads are the ad tests' business; here nothing covers the panels.
        engine::AdSettings quiet = engine::AdNetworks::settings();
        quiet.enabled = false;
        engine::AdNetworks::configure(quiet);
    }
    testsupport::TempPrefs prefs;
    engine::Engine engine{engine::EngineConfig{}};

    static constexpr const char* kRoot = "KX_MainMenuHandler";

    /// Loads the menu and runs past the splash and the first loading.
    void openMenu() {
        ASSERT_TRUE(engine.loadScene(0));
        engine.runFrame();
        if (auto* splash = engine::findObjectOfType<shell::SplashScreen>()) splash->nextScene();
        engine.runFrames(105);
    }
    static MainMenu& menu() { return *engine::findObjectOfType<MainMenu>(); }
    static Garage& garage() { return *engine::findObjectOfType<Garage>(); }
    static LevelCatalogue& catalogue() { return *engine::findObjectOfType<LevelCatalogue>(); }
    static BackNavigation& back() { return *engine::findObjectOfType<BackNavigation>(); }

    static engine::SceneObject* at(const std::string& path) {
        engine::SceneObject* root = engine::find(kRoot);
        return root ? root->findChild(path) : nullptr;
    }
    static bool isUp(const std::string& path) {
        engine::SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    /// The full-screen panels that are up, in a fixed order, joined by spaces.
    static std::string panelsUp() {
        std::string up;
        for (const char* name : {"ExitPanel", "MainMenu", "CarSelection", "Settings", "Levels", "LevelsDescryption",
                                 "SettingsMMPanel", "CreditsPanel", "LoadingScreenNew"})
            if (isUp(name)) up += (up.empty() ? "" : " ") + std::string(name);
        return up;
    }
    /// Clicks the button at `path` with the mouse, as a player would; false when it is not
    /// shown or something covers it.
    bool click(const std::string& path) {
        engine::SceneObject* o = at(path);
        auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
        if (!rt || !o->activeInHierarchy()) return false;
        const engine::Vec2 centre = rt->screenRect().center();
        engine::Graphic* hit = engine::Ui::hitTest(centre);
        if (!hit || hit->getComponentInParent<engine::Button>() != o->getComponent<engine::Button>()) return false;
        engine::ScriptedInput::mouseMove(centre);
        engine::ScriptedInput::mouseButton(0, true, centre);
        engine.runFrame();
        engine::ScriptedInput::mouseButton(0, false, centre);
        engine.runFrames(2);
        return true;
    }
    void tap(engine::Key key) {
        engine::ScriptedInput::keyDown(key);
        engine.runFrame();
        engine::ScriptedInput::keyUp(key);
        engine.runFrame();
    }
};

}  // namespace menus
