/*
 * Turns the interface's images and texts into one batch of quads and draws it in the order
 * UiSystem::collect gives. draw lays the interface out, then addImage and addText append quads
 * while useTexture and useFont cut the batch into ranges_, runs of neighbouring quads that share a
 * texture. After a single upload, each non-empty range costs one draw call. Plain images borrow a
 * font atlas where they can, so they need not break the run of the text around them.
 */
#include "engine/ui/UiDrawer.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

QuadVertex vtx(Vec2 p, Color c, double u, double v) {
    return {float(p.x), float(p.y), 0.0f, byte(c.r), byte(c.g), byte(c.b), byte(c.a), float(u), float(v)};
}

Color shade(const Graphic& g, float alpha) {
    Color c = g.color, t = g.tint();
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * alpha};
}

/// Where a ray from the rectangle's centre at `angle` (radians, 0 = up, clockwise) leaves it.
Vec2 edgePoint(const RectTransform::Rect& r, double angle) {
    Vec2 c = r.center();
    double dx = std::sin(angle), dy = std::cos(angle);
    double hx = r.width * 0.5, hy = r.height * 0.5;
    // Distances along the ray to the left or right side and to the top or bottom; the ray leaves
    // at the nearer one. For a 100 by 50 rectangle at 45 degrees they are about 70.7 and 35.4, so
    // the point lies 25 right and 25 up from the centre. The 1e18 stands in where the division
    // would be by nearly zero.
    double sx = std::abs(dx) > 1e-9 ? hx / std::abs(dx) : 1e18, sy = std::abs(dy) > 1e-9 ? hy / std::abs(dy) : 1e18;
    double s = std::min(sx, sy);
    return {c.x + dx * s, c.y + dy * s};
}

}  // namespace

UiDrawer::UiDrawer(UiSystem& ui, GpuCache& cache, UnlitProgram& program)
    : ui_(ui), cache_(cache), program_(program), batch_(std::make_unique<QuadBatch>()) {
    batch_->vertices().reserve(4096);
    ranges_.reserve(64);
}

UiDrawer::~UiDrawer() = default;

// A range stays open with count 0 until another texture arrives: if A starts at quad 0 and B comes
// after 10 quads, A is closed with 10 and B starts at 10. draw closes the last one.
void UiDrawer::useTexture(const Texture* t) {
    rangeFont_ = nullptr;
    int quads = batch_->quadCount();
    if (!ranges_.empty() && ranges_.back().texture == t) return;
    if (!ranges_.empty()) ranges_.back().count = quads - ranges_.back().first;
    ranges_.push_back({quads, 0, t});
}

void UiDrawer::useFont(Font* font) {
    useTexture(font->atlas().get());
    // Set after useTexture, which clears rangeFont_. draw does not reset lastFont_, so panels that
    // come before a frame's first text can still use the earlier atlas.
    rangeFont_ = lastFont_ = font;
}

void UiDrawer::addImage(const Image& image, float alpha) {
    auto* rt = image.rectTransform();
    if (!rt) return;
    RectTransform::Rect r = rt->rect();
    if (image.preserveAspect && image.sprite && image.sprite->height() > 0 && r.height > 0) {
        double aspect = double(image.sprite->width()) / image.sprite->height();
        // A 200 by 100 sprite in a 300 by 100 rectangle: 3 > 2, so the width becomes 200 and x
        // moves by 50 to centre it.
        if (r.width / r.height > aspect) {
            double w = r.height * aspect;
            r.x += (r.width - w) * 0.5, r.width = w;
        } else {
            double h = r.width / aspect;
            r.y += (r.height - h) * 0.5, r.height = h;
        }
    }
    ScreenFrame f = ScreenFrame::of(rt->transform());
    Color c = shade(image, alpha);
    if (c.a <= 0) return;
    // A plain image samples the solid corner of a font atlas, so panels and their labels
    // go in one draw: the atlas being drawn with, else that of the last text.
    const Texture* sprite = image.sprite && image.sprite->width() > 0 && image.sprite->height() > 0 ? image.sprite.get() : nullptr;
    const bool solid = !sprite && (rangeFont_ || lastFont_);
    if (sprite) useTexture(sprite);
    else if (solid) useFont(rangeFont_ ? rangeFont_ : lastFont_);
    else useTexture(nullptr);
    const Vec2 white = Font::solidUv();
    // u and v are fractions of the rectangle and double as texture coordinates, so a partial fill
    // crops the sprite instead of squeezing it.
    auto corner = [&](double u, double v) {
        return vtx(f.apply({r.x + r.width * u, r.y + r.height * v}), c, solid ? white.x : u, solid ? white.y : v);
    };
    double fill = image.type == ImageType::Filled ? image.fillAmount() : 1.0;
    // A range opened just above may stay empty here; draw skips it.
    if (fill <= 0) return;
    if (image.type != ImageType::Filled || fill >= 1.0 || image.fillMethod != FillMethod::Radial360) {
        double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Horizontal) {
            // With fill 0.25, origin 1 keeps 0.75 to 1 and any other origin keeps 0 to 0.25.
            if (image.fillOrigin == 1) u0 = 1 - fill;
            else u1 = fill;
        } else if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Vertical) {
            if (image.fillOrigin == 1) v0 = 1 - fill;
            else v1 = fill;
        }
        batch_->quad(corner(u0, v0), corner(u0, v1), corner(u1, v1), corner(u1, v0));
        return;
    }
    // Radial: a clockwise sweep from the top, as triangles (quads with a repeated corner).
    const int steps = std::max(1, static_cast<int>(std::ceil(fill * 64)));
    Vec2 centre = r.center();
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    QuadVertex cv = vtx(f.apply(centre), c, solid ? white.x : 0.5, solid ? white.y : 0.5);
    for (int i = 0; i < steps; ++i) {
        // A fill of 0.25 takes 16 steps of 5.625 degrees. Each step ends at the angle where the
        // next begins, so the triangles meet without gaps.
        Vec2 a = edgePoint(r, 2 * kPi * fill * i / steps), b = edgePoint(r, 2 * kPi * fill * (i + 1) / steps);
        Vec2 ua = solid ? white : uvOf(a), ub = solid ? white : uvOf(b);
        QuadVertex va = vtx(f.apply(a), c, ua.x, ua.y), vb = vtx(f.apply(b), c, ub.x, ub.y);
        batch_->quad(cv, va, vb, vb);
    }
}

void UiDrawer::addText(const Text& text, float alpha) {
    auto* rt = text.rectTransform();
    Font* font = Font::get(text.font);
    if (!rt || !font || text.text.empty()) return;
    Color c = shade(text, alpha);
    if (c.a <= 0) return;
    ScreenFrame f = ScreenFrame::of(rt->transform());
    // Rasterise at the size the text has on screen, so it stays sharp at any canvas scale.
    double k = std::max(std::sqrt(f.axisY.x * f.axisY.x + f.axisY.y * f.axisY.y), 1e-6);
    int px = std::clamp(static_cast<int>(std::lround(text.fontSize * k)), 1, 256);
    double unit = 1.0 / k;  // canvas units per glyph pixel
    RectTransform::Rect r = rt->rect();
    lines_.clear();
    // Line breaking works in glyph pixels, so the rectangle's width is scaled by k to match px.
    breakLines(*font, px, text.text, r.width * k, text.horizontalOverflow == TextOverflow::Wrap, lines_);
    double lineHeight = font->lineHeight(px) * text.lineSpacing;
    double block = lineHeight * static_cast<double>(lines_.size());
    // Alignment values run row by row, three columns each: 5 is column 2, row 1, the right end of
    // the middle row.
    int col = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    double top = r.y + r.height;  // canvas units
    // `top` is the upper edge of the text block: in a rectangle from 0 to 100, a block 40 units
    // high starts at 70 when centred and at 40 when set at the bottom.
    if (row == 1) top = r.y + r.height * 0.5 + block * unit * 0.5;
    else if (row == 2) top = r.y + block * unit;
    double baseline = top - font->ascender(px) * unit;
    const double inv = 1.0 / font->atlasSize();
    useFont(font);
    for (std::string_view line : lines_) {
        double width = font->measure(line, px) * unit;
        double x = col == 0 ? r.x : col == 1 ? r.x + (r.width - width) * 0.5 : r.x + r.width - width;
        // Whole pixels keep glyphs crisp on an unturned canvas.
        for (size_t i = 0; i < line.size();) {
            const Font::Glyph& g = font->glyph(nextCodepoint(line, i), px);
            if (g.width > 0) {
                double x0 = x + g.bearingX * unit, x1 = x0 + g.width * unit;
                double y1 = baseline + g.bearingY * unit, y0 = y1 - g.height * unit;
                double u0 = g.x * inv, u1 = (g.x + g.width) * inv;
                // Glyph rows count down from the top of the atlas while v grows upwards, so v is
                // flipped.
                double v1 = 1.0 - g.y * inv, v0 = 1.0 - (g.y + g.height) * inv;
                batch_->quad(vtx(f.apply({x0, y0}), c, u0, v0), vtx(f.apply({x0, y1}), c, u0, v1),
                             vtx(f.apply({x1, y1}), c, u1, v1), vtx(f.apply({x1, y0}), c, u1, v0));
            }
            x += g.advance * unit;
        }
        baseline -= lineHeight * unit;
    }
}

int UiDrawer::draw(int width, int height) {
    ui_.layoutAll();
    batch_->clear();
    ranges_.clear();
    rangeFont_ = nullptr;
    for (const UiSystem::Drawn& d : ui_.collect()) {
        if (auto* image = dynamic_cast<const Image*>(d.graphic)) addImage(*image, d.alpha);
        else if (auto* text = dynamic_cast<const Text*>(d.graphic)) addText(*text, d.alpha);
    }
    if (!ranges_.empty()) ranges_.back().count = batch_->quadCount() - ranges_.back().first;
    if (batch_->quadCount() == 0) return 0;
    batch_->upload();
    program_.useForScreen(width, height);
    // Alpha takes the source at GL_ONE: 0.5 drawn over an opaque 1 gives 0.5 + 0.5 = 1, while
    // GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75 and leave the frame partly transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int calls = 0;
    for (const Range& r : ranges_) {
        if (r.count <= 0) continue;
        glBindTexture(GL_TEXTURE_2D, cache_.texture(r.texture));
        batch_->drawQuads(r.first, r.count);
        ++calls;
    }
    // Leaves blending off and depth testing on for whatever draws next.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return calls;
}

}  // namespace engine
