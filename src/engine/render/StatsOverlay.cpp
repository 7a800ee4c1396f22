/*
 * Lays out two lines of figures in pixels, with y growing upwards, and draws them over the bound
 * target in two calls. All quads go into one batch, the backing box first and the glyphs after it,
 * so the calls differ only in their texture and range. The batch is rebuilt on each draw and must
 * be uploaded before either call.
 */
#include "engine/render/StatsOverlay.h"

#include <cstdio>

#include "engine/render/Font.h"
#include "engine/render/FrameClock.h"

namespace engine {

namespace {
constexpr int kPixelSize = 16;
constexpr double kMargin = 8;

QuadVertex vertex(double x, double y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, double u, double v) {
    return {float(x), float(y), 0.0f, r, g, b, a, float(u), float(v)};
}
}  // namespace

StatsOverlay::StatsOverlay(GpuCache& cache, UnlitProgram& program)
    : cache_(cache), program_(program), batch_(std::make_unique<QuadBatch>()) {
    batch_->vertices().reserve(1024);
}

StatsOverlay::~StatsOverlay() = default;

int StatsOverlay::draw(const FrameClock& clock, const RenderStats& last, int width, int height) {
    // While no font has been found the lookup is repeated on each call, and nothing is drawn.
    if (!font_) font_ = Font::get("DejaVuSansMono");
    Font* font = font_;
    if (!font) return 0;
    const double mean = clock.recentMeanMs();
    char lines[2][96];
    // A mean of 0 shows as 0 fps instead of being divided by; a mean of 20 ms gives 50 fps.
    // snprintf cuts a line that would not fit its 96 bytes.
    std::snprintf(lines[0], sizeof lines[0], "%5.1f fps  %5.1f ms  worst %5.1f ms", mean > 0 ? 1000.0 / mean : 0.0,
                  mean, clock.recentWorstMs());
    std::snprintf(lines[1], sizeof lines[1], "%d draws  %d triangles", last.drawCalls, last.triangles);

    const double lineHeight = font->lineHeight(kPixelSize);
    const double inv = 1.0 / font->atlasSize();
    double boxWidth = 0;
    for (const char* line : lines) boxWidth = std::max(boxWidth, font->measure(line, kPixelSize));
    batch_->clear();
    // A dark backing keeps the figures readable over the sky and the road.
    const double top = height - kMargin, bottom = top - lineHeight * 2 - kMargin;
    const double right = kMargin * 2 + boxWidth;
    batch_->quad(vertex(0, bottom, 0, 0, 0, 160, 0, 0), vertex(0, height, 0, 0, 0, 160, 0, 1),
                 vertex(right, height, 0, 0, 0, 160, 1, 1), vertex(right, bottom, 0, 0, 0, 160, 1, 0));
    double baseline = top - font->ascender(kPixelSize);
    for (const char* line : lines) {
        double x = kMargin;
        std::string_view text(line);
        for (size_t i = 0; i < text.size();) {
            // nextCodepoint moves i past the character it reads, which is why the loop has no step
            // of its own.
            const Font::Glyph& g = font->glyph(nextCodepoint(text, i), kPixelSize);
            // A glyph without width, such as a space, adds no quad but still advances x.
            if (g.width > 0) {
                double x0 = x + g.bearingX, x1 = x0 + g.width;
                double y1 = baseline + g.bearingY, y0 = y1 - g.height;
                double u0 = g.x * inv, u1 = (g.x + g.width) * inv;
                // Glyph places are counted from the atlas's top row and v from the bottom, hence
                // the flip.
                double v1 = 1.0 - g.y * inv, v0 = 1.0 - (g.y + g.height) * inv;
                batch_->quad(vertex(x0, y0, 255, 255, 255, 255, u0, v0), vertex(x0, y1, 255, 255, 255, 255, u0, v1),
                             vertex(x1, y1, 255, 255, 255, 255, u1, v1), vertex(x1, y0, 255, 255, 255, 255, u1, v0));
            }
            x += g.advance;
        }
        baseline -= lineHeight;
    }
    batch_->upload();
    program_.useForScreen(width, height);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, cache_.white());
    batch_->drawQuads(0, 1);
    // The atlas texture is asked for only after the layout has looked up its glyphs, so it can
    // include any added on the way.
    glBindTexture(GL_TEXTURE_2D, cache_.texture(font->atlas().get()));
    batch_->drawQuads(1, batch_->quadCount() - 1);
    // Blending ends off, depth testing on and no vertex array bound, whatever held before the
    // call.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return 2;
}

}  // namespace engine
