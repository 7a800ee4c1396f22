#pragma once
// The back step of the main menu, on the device's back key (Escape on a desktop, B or
// Back on a pad) and on the on-screen back button it sits on: it closes a side panel,
// walks the panel chain backwards (pre-race settings → garage → level list → main menu)
// and on the main menu opens the exit confirmation. The button shows the exit symbol on
// the main menu, the back symbol elsewhere, and nothing while the exit panel is open.

#include <memory>

#include "menus/PanelChain.h"
#include "platform/engine.h"
#include "platform/rendering.h"

namespace menus {
class BackNavigation : public engine::Component {
public:
    std::shared_ptr<engine::Texture> backSprite;
    std::shared_ptr<engine::Texture> exitSprite;
    PanelChain chain;
    engine::Ref<engine::SceneObject> settingsMM;
    engine::Ref<engine::SceneObject> creditsMM;

    /// One step back.
    void onClick();
    /// The exit panel's yes: leaves the game.
    void yes();
    /// The exit panel's no: back to the main menu.
    void no();
    /// Back to the main menu without the ad calls (the start-up state).
    void no1();
    /// The crash reporter's test: a test crash's report, then a test non-fatal one. Nothing
    /// in the game calls it; a developer who switched the test hooks on reaches it with
    /// Ctrl+Shift+F12 on the exit question. With the hooks off it only logs.
    void testCrasher();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<BackNavigation>& t);
    void onCreate() override;
    void onFrame() override;

private:
    bool backPressed();
    void showSymbol(const std::shared_ptr<engine::Texture>& sprite);
    bool padBackHeld_ = true;  // a button held when the menu opens is no press
};

}  // namespace menus
