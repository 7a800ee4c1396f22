#include "shell/QualityButton.h"

#include "platform/rendering.h"
#include "shell/SettingColors.h"

namespace shell {
using namespace engine;

void QualityButton::describe(Fields& f) {
    f("_graphicsLevel", _graphicsLevel);
    // Found when created; listed for copies and dumps.
    f("button", button);
    f("defButtonColor", defButtonColor);
}

void QualityButton::messages(MessageTable<QualityButton>& t) { t.on<&QualityButton::OnClick>("OnClick"); }

void QualityButton::onCreate() {
    button = getComponent<Button>();
    if (Graphic* image = setting_colors::imageOf(button.get())) defButtonColor = image->color;
}

void QualityButton::onFrame() {
    Graphic* image = setting_colors::imageOf(button.get());
    if (!image) return;
    image->color = Quality::level() == static_cast<int>(_graphicsLevel) ? setting_colors::kOn : defButtonColor;
}

void QualityButton::OnClick() { Quality::setLevel(static_cast<int>(_graphicsLevel), true); }

}  // namespace shell
