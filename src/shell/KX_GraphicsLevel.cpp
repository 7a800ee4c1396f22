/*
 * Offers one quality level as a button. OnClick only sets the level; onFrame compares it with the
 * engine's current level and repaints, so these buttons follow a change made anywhere without
 * messaging each other.
 */
#include "shell/KX_GraphicsLevel.h"

#include "platform/rendering.h"
#include "shell/KX_ButtonColors.h"

using namespace engine;

void KX_GraphicsLevel::describe(Fields& f) {
    f("_graphicsLevel", _graphicsLevel);
    // Found when created; listed for copies and dumps.
    f("button", button);
    f("defButtonColor", defButtonColor);
}

void KX_GraphicsLevel::messages(MessageTable<KX_GraphicsLevel>& t) { t.on<&KX_GraphicsLevel::OnClick>("OnClick"); }

void KX_GraphicsLevel::onCreate() {
    button = getComponent<Button>();
    if (Graphic* image = kx_buttons::imageOf(button.get())) defButtonColor = image->color;
}

void KX_GraphicsLevel::onFrame() {
    Graphic* image = kx_buttons::imageOf(button.get());
    if (!image) return;
    // The enum's numeric values serve as quality level indices, so their order matters.
    image->color = Quality::level() == static_cast<int>(_graphicsLevel) ? kx_buttons::kOn : defButtonColor;
}

void KX_GraphicsLevel::OnClick() { Quality::setLevel(static_cast<int>(_graphicsLevel), true); }
