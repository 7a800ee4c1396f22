/*
 * Each button polls the engine's level every frame and recolours itself, so a click only has to
 * change the level and no button notifies another.
 */
#include "shell/QualityButton.h"

#include "platform/rendering.h"
#include "shell/QualitySetting.h"
#include "shell/SettingColors.h"

namespace shell {
using namespace engine;

void QualityButton::describe(Fields& f) {
    f("_graphicsLevel", graphicsLevel);
    // Found when created; listed for copies and dumps.
    f("button", button);
    f("defButtonColor", defaultColor);
}

void QualityButton::messages(MessageTable<QualityButton>& t) { t.on<&QualityButton::choose>("OnClick"); }

// The colour must be read here, before onFrame first paints the image; read later, it could
// already be the green.
void QualityButton::onCreate() {
    button = getComponent<Button>();
    if (Graphic* image = setting_colors::imageOf(button.get())) defaultColor = image->color;
}

void QualityButton::onFrame() {
    Graphic* image = setting_colors::imageOf(button.get());
    if (!image) return;
    image->color = Quality::level() == static_cast<int>(graphicsLevel) ? setting_colors::kOn : defaultColor;
}

void QualityButton::choose() { QualitySetting::choose(static_cast<int>(graphicsLevel)); }

}  // namespace shell
