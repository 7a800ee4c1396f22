// The menu's icons, drawn from distance fields so their edges are smooth at any size:
// the back button's two symbols (an arrow back, and the leave-the-game cross in a ring).

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "assetgen/Generators.h"

namespace assetgen {
namespace {

constexpr int kSize = 128;

double segment(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    const double t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(wx - vx * t, wy - vy * t);
}

/// A white icon on clear: `distance` gives, for a point in -1..1, how far it lies outside the shape.
bool icon(const std::string& path, const std::function<double(double, double)>& distance) {
    std::vector<unsigned char> px(size_t(kSize) * kSize * 4);
    const double pixel = 2.0 / kSize;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize * 2 - 1, v = 1 - (y + 0.5) / kSize * 2;
            const double a = std::clamp(0.5 - distance(u, v) / pixel, 0.0, 1.0);
            unsigned char* p = &px[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * 255);
        }
    return stbi_write_png(path.c_str(), kSize, kSize, 4, px.data(), kSize * 4) != 0;
}

double ring(double u, double v) { return std::abs(std::hypot(u, v) - 0.82) - 0.09; }

}  // namespace

bool writeUiIcons(const std::string& out) {
    const double stroke = 0.1;
    auto back = [&](double u, double v) {
        double arrow = std::min({segment(u, v, -0.42, 0, 0.4, 0), segment(u, v, -0.42, 0, -0.08, 0.34),
                                 segment(u, v, -0.42, 0, -0.08, -0.34)}) - stroke;
        return std::min(arrow, ring(u, v));
    };
    auto leave = [&](double u, double v) {
        double cross = std::min(segment(u, v, -0.36, -0.36, 0.36, 0.36), segment(u, v, -0.36, 0.36, 0.36, -0.36)) - stroke;
        return std::min(cross, ring(u, v));
    };
    return icon(out + "/textures/ui_back.png", back) && icon(out + "/textures/ui_exit.png", leave);
}

}  // namespace assetgen
