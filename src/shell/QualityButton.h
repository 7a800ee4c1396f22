#pragma once
// One of the three picture-quality buttons: low, medium or high, the engine's quality
// levels 0, 1 and 2. The button of the level in force shows green; the choice lives in the
// engine's quality setting, not in the saved game.

#include <array>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class QualityButton : public engine::Component {
public:
    enum class GraphicsLevel { Low, Medium, High };

    /// Which button this is (scene data).
    GraphicsLevel graphicsLevel = GraphicsLevel::Low;
    /// The button on this object, found when created.
    engine::Ref<engine::Button> button;
    /// The button image's colour when created.
    engine::Color defaultColor = engine::Color::white();

    /// Sets the engine's quality level to this button's.
    void choose();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<QualityButton>& t);
    void onCreate() override;
    void onFrame() override;
};

}  // namespace shell

template <>
struct engine::EnumNames<shell::QualityButton::GraphicsLevel> {
    static constexpr std::array names{"Low", "Medium", "High"};
};
