#pragma once
// One of the picture-quality buttons, one per engine quality level ("Low" 0 to "Extreme" 5).
// The button of the level in force shows green; a click sets the engine's level and keeps
// it for the next start.

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class QualityButton : public engine::Component {
public:
    enum class GraphicsLevel { Low, Medium, High, VeryHigh, Ultra, Extreme };

    /// Which button this is (scene data).
    GraphicsLevel graphicsLevel = GraphicsLevel::Low;
    /// The button on this object, found when created.
    engine::Ref<engine::Button> button;
    /// The button image's colour when created.
    engine::Color defaultColor = engine::Color::white();

    /// Sets the engine's quality level to this button's and stores it.
    void choose();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<QualityButton>& t);
    void onCreate() override;
    void onFrame() override;
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::QualityButton::GraphicsLevel> {
    static constexpr std::array names{"Low", "Medium", "High", "VeryHigh", "Ultra", "Extreme"};
};
