/*
 * Draws simple pictures in memory on the CPU and saves them as PNG. Pixels are 8-bit RGBA, stored
 * row by row with y growing downwards. Rectangles, lines and text work out how much of each pixel
 * they cover and pass that to one blending routine, which clips and mixes, so later shapes lie
 * over earlier ones. Text takes its shapes from a font atlas and draws nothing without the font.
 * Saving streams the encoder's output into an OutputFile, which replaces the target only on
 * commit.
 */
#include "platform/picture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "platform/files.h"
#include "platform/rendering.h"

namespace engine {

Picture::Picture(int width, int height, Color background)
    : width_(std::max(1, width)), height_(std::max(1, height)), rgba_(static_cast<size_t>(width_) * height_ * 4) {
    const auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = to8(background.r);
        rgba_[i + 1] = to8(background.g);
        rgba_[i + 2] = to8(background.b);
        // The background's own alpha is ignored; pictures are opaque, and blend() never writes
        // this byte.
        rgba_[i + 3] = 255;
    }
}

void Picture::blend(int x, int y, Color c, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Coverage may arrive outside 0 to 1, as line() sends it. White at a = 0.5 over a value of 200
    // gives 100 + 127.5, rounded to 228.
    const double a = std::clamp(coverage, 0.0, 1.0) * c.a;
    if (a <= 0) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float rgb[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::lround(p[i] * (1 - a) + std::clamp(rgb[i], 0.0f, 1.0f) * 255 * a));
}

void Picture::fillRect(double x, double y, double w, double h, Color c) {
    const int x0 = static_cast<int>(std::floor(x)), x1 = static_cast<int>(std::ceil(x + w));
    const int y0 = static_cast<int>(std::floor(y)), y1 = static_cast<int>(std::ceil(y + h));
    for (int py = std::max(0, y0); py < std::min(height_, y1); ++py) {
        // Overlap of the pixel row with the rectangle. Along x, a start of 1.25 and width of 1.5
        // cover pixels 1 and 2 by 0.75 each.
        const double cy = std::min<double>(py + 1, y + h) - std::max<double>(py, y);
        for (int px = std::max(0, x0); px < std::min(width_, x1); ++px) {
            const double cx = std::min<double>(px + 1, x + w) - std::max<double>(px, x);
            blend(px, py, c, cx * cy);
        }
    }
}

void Picture::line(double x0, double y0, double x1, double y1, double width, Color c) {
    const double r = width / 2;
    const int minX = static_cast<int>(std::floor(std::min(x0, x1) - r - 1)), maxX = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
    const int minY = static_cast<int>(std::floor(std::min(y0, y1) - r - 1)), maxY = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (int py = std::max(0, minY); py <= std::min(height_ - 1, maxY); ++py)
        for (int px = std::max(0, minX); px <= std::min(width_ - 1, maxX); ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            // Nearest point on the segment, clamped to its ends, which rounds the caps. A
            // zero-length line uses t = 0 and becomes a dot.
            const double t = length2 > 0 ? std::clamp(((cx - x0) * dx + (cy - y0) * dy) / length2, 0.0, 1.0) : 0.0;
            const double distance = std::hypot(cx - (x0 + t * dx), cy - (y0 + t * dy));
            // Fades over one pixel at the edge: for width 2, distances 0.5, 1 and 1.5 give
            // coverage 1, 0.5 and 0.
            blend(px, py, c, r + 0.5 - distance);
        }
}

double Picture::textWidth(std::string_view utf8, int pixelSize) {
    Font* font = Font::get("DejaVuSans");
    return font ? font->measure(utf8, pixelSize) : 0.0;
}

void Picture::text(double x, double baselineY, std::string_view utf8, int pixelSize, Color c, Align align) {
    Font* font = Font::get("DejaVuSans");
    if (!font) return;
    double pen = x;
    if (align != Align::Left) pen -= font->measure(utf8, pixelSize) * (align == Align::Centre ? 0.5 : 1.0);
    for (size_t i = 0; i < utf8.size();) {
        const Font::Glyph& g = font->glyph(nextCodepoint(utf8, i), pixelSize);
        // The atlas may grow as glyphs are added: read it after this glyph is in.
        const std::shared_ptr<Texture>& atlas = font->atlas();
        if (atlas) {
            const int left = static_cast<int>(std::lround(pen)) + g.bearingX;
            const int top = static_cast<int>(std::lround(baselineY)) - g.bearingY;
            const std::vector<uint8_t>& a = atlas->pixels();
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    // Offset 3 picks the alpha byte, which serves as the glyph's coverage.
                    const size_t at = (static_cast<size_t>(g.y + gy) * atlas->width() + (g.x + gx)) * 4 + 3;
                    if (at < a.size() && a[at]) blend(left + gx, top + gy, c, a[at] / 255.0);
                }
        }
        // The pen itself is never rounded, only each glyph's position, so rounding errors do not
        // add up along the text.
        pen += g.advance;
    }
}

std::string Picture::writePng(const std::string& path) const {
    OutputFile file;
    if (!file.open(path)) return file.failure();
    auto toFile = [](void* context, void* data, int size) {
        // The result can be ignored here: OutputFile remembers its first failure and commit() then
        // returns false.
        static_cast<OutputFile*>(context)->write({static_cast<const char*>(data), static_cast<size_t>(size)});
    };
    // Returning before commit lets the file's destructor delete the temporary file, so an existing
    // picture stays untouched.
    if (!stbi_write_png_to_func(toFile, &file, width_, height_, 4, rgba_.data(), width_ * 4)) return "the picture could not be encoded";
    if (!file.commit()) return file.failure();
    return {};
}

}  // namespace engine
