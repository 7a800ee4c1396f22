#pragma once
// A picture drawn in memory, with no window or GL context, and written as a PNG: charts
// and reports for a terminal user. Coordinates are pixels from the top-left corner.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine {

class Picture {
public:
    enum class Align { Left, Centre, Right };

    Picture(int width, int height, Color background = Color::white());
    int width() const { return width_; }
    int height() const { return height_; }
    /// RGBA8, rows from the top.
    const std::vector<uint8_t>& pixels() const { return rgba_; }

    /// Blends a rectangle over the picture (its colour's alpha is its opacity).
    void fillRect(double x, double y, double w, double h, Color c);
    /// A line `width` pixels thick with round ends, anti-aliased.
    void line(double x0, double y0, double x1, double y1, double width, Color c);
    /// One line of text in DejaVu Sans whose baseline is at `baselineY`, placed by `align`
    /// around `x`. Costs a FreeType rasterisation per new glyph and size.
    void text(double x, double baselineY, std::string_view utf8, int pixelSize, Color c, Align align = Align::Left);
    /// Width of a line of text, pixels.
    static double textWidth(std::string_view utf8, int pixelSize);

    /// Writes the PNG whole or not at all; returns why it failed, empty when written.
    std::string writePng(const std::string& path) const;

private:
    void blend(int x, int y, Color c, double coverage);
    int width_, height_;
    std::vector<uint8_t> rgba_;
};

}  // namespace engine
