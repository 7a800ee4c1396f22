#pragma once
// The keys and pad page of the settings panel: one row per driving and menu action with its
// keyboard keys and its pad buttons. Clicking a row's key (or pad) cell waits for the next
// key (or pad button) and makes it the action's only one, taking it from any other action of
// the same kind (driving or menus), and stores it at once; Escape or a mouse click cancels.
// "Defaults" puts every action back. The rows are copies of one row of the scene's, made
// when the page is first shown.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ControlBindings.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

namespace shell {
class BindingsPage : public engine::Component {
public:
    /// Where the rows go, and the row copied for each action (with children "Action",
    /// "Key" and "Pad", the last two buttons with a text child).
    engine::Ref<engine::SceneObject> rows;
    engine::Ref<engine::SceneObject> rowTemplate;
    /// Says what a click does, or what the page waits for.
    engine::Ref<engine::Text> hint;
    /// Canvas units from one row to the next, and from a column's centre to the page's.
    double rowSpacing = 46;
    double columnOffset = 240;

    /// The actions in the order the page lists them: the driving ones in the first column.
    static const std::vector<kit::ControlAction>& listed();
    /// What a cell shows for a list of keys or pad buttons ("W / Up", "-" for none).
    static std::string keysText(const std::vector<engine::Key>& keys);
    static std::string padText(const std::vector<engine::PadButton>& buttons);
    /// "Steer left" for SteerLeft.
    static std::string actionTitle(kit::ControlAction action);

    /// Waits for the new key (or pad button) of `action`.
    void startCapture(kit::ControlAction action, bool pad);
    void cancelCapture();
    /// Gives `action` the key alone, taking it from the other actions of its kind.
    static void bindKey(kit::ControlAction action, engine::Key key);
    static void bindPadButton(kit::ControlAction action, engine::PadButton button);
    void restoreDefaults();
    /// A binding waits for its key, or got it this frame: the menus leave the keys alone.
    static bool isCapturing();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<BindingsPage>& t);
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    struct Row {
        kit::ControlAction action;
        engine::Ref<engine::Text> keyText, padText;
    };
    void buildRows();
    void refresh();
    bool readCapture();

    std::vector<Row> rows_;
    kit::ControlAction capturing_ = kit::ControlAction::Count;
    bool capturingPad_ = false;
    int64_t captureFrom_ = 0;
    std::array<bool, static_cast<size_t>(engine::PadButton::Count)> padHeld_{};
    static inline engine::ClassField<int64_t> lastCaptureFrame{-1};
    static inline engine::ClassField<int> capturingPages{0};
};

}  // namespace shell
