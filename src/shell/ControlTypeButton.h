#pragma once
// One of the two steering buttons of a settings page: on-screen buttons or tilting the
// phone ("ControllerType" 0 or 1). A click stores the choice and the car in the scene takes
// it at once. The same component also turns and closes the settings page it sits on.

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class ControlTypeButton : public engine::Component {
public:
    enum class ControllerType { Keypad, Accelerometer };

    /// Which of the two buttons this is (scene data).
    ControllerType controllerType = ControllerType::Keypad;
    /// The button on this object, found before the first frame.
    engine::Ref<engine::Button> button;
    /// The button image's colour before the first frame: its colour while its option is chosen.
    engine::Color chosenColor = engine::Color::white();

    /// Stores this button's choice and recolours every control button (which re-applies it).
    void choose();
    /// Colours this button from "ControllerType" and makes the scene's car re-read it.
    void refresh();
    /// Closes the settings page: the object two levels above this button.
    void closePage();
    /// Turns the settings page: shows its child 3 and hides its child 2.
    void nextPage();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ControlTypeButton>& t);
    void onFirstFrame() override;

private:
    engine::SceneObject* settingsPage() const;
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::ControlTypeButton::ControllerType> {
    static constexpr std::array names{"keypad", "accelerometer"};
};
