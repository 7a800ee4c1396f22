#pragma once
// The colours the settings buttons show their state with, and the image they colour.

#include "platform/math.h"
#include "platform/ui.h"

namespace shell {
namespace setting_colors {

/// A sound or control button whose option is not the chosen one.
inline constexpr engine::Color kNotChosen{0.65f, 0.65f, 0.65f, 1.0f};
/// A picture-effect toggle that is on, and the quality button of the level in force.
inline constexpr engine::Color kOn{0.667f, 1.0f, 0.0f, 1.0f};

/// The image a button shows: its own image, else the graphic it tints.
inline engine::Graphic* imageOf(const engine::Button* button) {
    if (!button) return nullptr;
    if (engine::Image* image = button->getComponent<engine::Image>()) return image;
    return button->targetGraphic.get();
}

}  // namespace setting_colors

}  // namespace shell
