// 3D text: the glyph layout is the renderer's; here are its fields and its bounds.

#include "engine/render/Font.h"
#include "engine/render/Mat4.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void TextMesh::describe(Fields& f) {
    Renderer::describe(f);
    f("text", text);
    f("font", font, &Font::checkField);
    f("fontSize", fontSize);
    f("characterSize", characterSize);
    f("anchor", anchor);
    f("color", color);
}

Bounds TextMesh::bounds() const {
    const Transform& t = transform();
    Font* f = Font::get(font);
    // Without a font or text the bounds shrink to a point at the object's position.
    if (!f || text.empty()) return {t.position(), {}};
    const int px = std::clamp(fontSize, 4, 256);
    std::vector<std::string_view> lines;
    breakLines(*f, px, text, 0, false, lines);
    double width = 0;
    for (auto line : lines) width = std::max(width, f->measure(line, px));
    double unit = characterSize / f->lineHeight(px);
    double w = width * unit, h = characterSize * static_cast<double>(lines.size());
    // Anchors run in rows of three. Anchor 5 gives column 2 and row 1, so the text ends at the
    // origin and is centred on it vertically.
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    Vec3 centre{col == 0 ? w * 0.5 : col == 1 ? 0 : -w * 0.5, row == 0 ? -h * 0.5 : row == 1 ? 0 : h * 0.5, 0};
    return transformBounds({centre, {w, h, 0}}, Mat4::trs(t.position(), t.rotation(), t.lossyScale()));
}

}  // namespace engine
