#pragma once
// The settings panel, one for the main menu and the pause menu: sound, steering, picture
// quality and effects, master volume, full screen and the on-screen pedals on its first
// page, the keys and pad buttons on its second. Each row's buttons show the choice in force
// and apply a click at once; the panel itself turns its pages, steps the volume and closes.
// What closing does is the scene's (its `onClose`): the main menu goes back to its buttons,
// the pause menu to its own.

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::SceneObject> generalPage;
    engine::Ref<engine::SceneObject> bindingsPage;
    /// The picture-effect toggles' row, hidden where the scene has no effects to switch.
    engine::Ref<engine::SceneObject> effectsRow;
    bool showPictureEffects = true;
    /// Shows the master volume in percent.
    engine::Ref<engine::Text> volumeLabel;
    /// Percent per press of the volume buttons.
    int volumeStep = 10;
    /// Run when the panel is closed.
    engine::UiEvent onClose;

    void close();
    void openBindings();
    void closeBindings();
    void volumeDown();
    void volumeUp();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<SettingsPanel>& t);
    void onEnable() override;
    void onFrame() override;

private:
    void showPage(bool bindings);
};

}  // namespace shell
