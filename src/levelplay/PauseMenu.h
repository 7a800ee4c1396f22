#pragma once
// The pause menu of a level. It follows the flow controller's pause: paused, it shows the
// menu, silences the world and stops game time; resumed, it hides the menu, gives the sound
// back as the player set it ("soundz") and lets time run. A lost run pauses too, so the
// level stays frozen behind the game-over panel. Losing the window's focus (a call, the
// home button) pauses a run that is going on, as a player expects of a phone game.

#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class PauseMenu : public engine::Component {
public:
    engine::Ref<engine::SceneObject> pausedMenu;
    engine::Ref<engine::SceneObject> pausedButtons;
    /// The options page, and the one used while image effects are enabled.
    engine::Ref<engine::SceneObject> optionsMenu;
    engine::Ref<engine::SceneObject> optionsMenuWithEffects;

    // ---- Button operations -------------------------------------------------------------
    /// The resume button: toggles the flow controller's pause (pressed while paused).
    void resumeGame();
    void restartGame();
    /// Back to the main menu, which opens its level list.
    void openMainMenu();
    /// Opens (true) or closes the options page in place of the pause buttons.
    void showOptions(bool open);
    /// The chase camera's next view: three views, then the first again.
    void nextView();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<PauseMenu>& t);
    void onEnable() override;
    void onDisable() override;

private:
    void onGamePaused();
    void onGameResumed();
    void onFocusChanged(bool focused);
    void showOptionsMessage(const engine::MessageArg& open) { showOptions(open.number() != 0); }
    static void setShown(const engine::Ref<engine::SceneObject>& object, bool active);

    engine::SubscriptionId pausedSubscription_ = 0;
    engine::SubscriptionId resumedSubscription_ = 0;
    engine::SubscriptionId focusSubscription_ = 0;
};

}  // namespace levelplay
